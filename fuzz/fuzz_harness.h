// The body every fuzz target shares: load the input through one format's reader with a small
// pixel budget, so that the reader's own checks fire before memory runs out, then look at its
// colours as the viewer does (an embedded profile goes through lcms2).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "image/color_management.h"
#include "image/exception.h"
#include "image/global_settings.h"
#include "io/file_types.h"
#include "io/image_io.h"

namespace vm {

inline int fuzzLoad(const uint8_t* data, size_t size, int fileType) {
  static const bool limited = [] {
    IEGlobalSettings().MaxImagePixels = int64_t(1) << 22;
    return true;
  }();
  (void)limited;
  TIEBitmap bitmap;
  TImageIO io(&bitmap);
  TIEMemoryStream stream = TIEMemoryStream::View({data, size});
  try {
    if (io.LoadFromStream(stream, fileType)) {
      std::string note;
      DisplayTransformFor(bitmap, {}, &note);
    }
  } catch (const EIEException&) {
    // Errors with a defined message are a valid outcome; anything else is a finding.
  }
  return 0;
}

}  // namespace vm
