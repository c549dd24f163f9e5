// The codec contract: how readers, writers and format probes plug into the I/O engine.
//
// A reader gets the stream at the image's first byte, the bitmap to fill, the parameters
// (already reset; ImageIndex and the group's reading options are inputs), the progress record
// and the preview flag. It allocates the bitmap, fills rows and parameters, reports progress,
// and stops early when the abort flag is set. On data it cannot read it calls Progress.fail
// (which sets the flag) and returns; it never throws for bad data.
// A writer gets the stream, the bitmap (already in a pixel format it accepts), the parameters
// with its options, and the progress record; it writes the whole file or fails the same way.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "image/bitmap.h"
#include "image/events.h"
#include "io/io_params.h"
#include "io/stream.h"

namespace vm {

struct TProgressRec {
  TIEProgressEvent fOnProgress;
  void* Sender = nullptr;
  int val = 0;
  int tot = 0;
  double per1 = 0;
  double per2 = 0;
  bool* Aborting = nullptr;
  std::string* ErrorText = nullptr;  // why the operation failed, for the caller's message

  bool aborted() const { return Aborting && *Aborting; }
  void report(int per) const {
    if (fOnProgress) fOnProgress(Sender, per);
  }
  // Units of work for the "per1 x val" rule: after each unit, advance() reports Trunc(per1 x val).
  void startUnits(int units) {
    per1 = units > 0 ? 100.0 / units : 0;
    val = 0;
  }
  void advance() { report(int(per1 * ++val)); }

  // Data that cannot be read or written: sets the abort flag and keeps the first reason.
  void fail(const std::string& why);
  // An image larger than the engine accepts (kept apart from invalid data in the message).
  void failOverLimit(int64_t width, int64_t height);
};

using TIEReadImageStream =
    std::function<void(TIEStream& Stream, TIEBitmap& Bitmap, TIOParams& IOParams, TProgressRec& Progress, bool Preview)>;
using TIEWriteImageStream =
    std::function<void(TIEStream& Stream, const TIEBitmap& Bitmap, TIOParams& IOParams, TProgressRec& Progress)>;
using TIETryImageStream = std::function<bool(TIEStream& Stream, int TryingFormat)>;

}  // namespace vm
