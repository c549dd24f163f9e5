/*
 * Runs one decode on the calling thread and gathers it into a DecodeResult. The request's
 * parameters and optional view background go to the engine, an installed annotation-layer reader
 * gets the first try at IEV and ALL files, and otherwise the engine loads by content or by
 * extension as the mode says. The abort flag is checked before reading and afterwards, and
 * progress callbacks raise the engine's aborting flag once it is set. Engine exceptions and
 * allocation failures become result.error.
 */
#include "document/decode_job.h"

#include <new>

#include "image/exception.h"
#include "io/file_types.h"
#include "io/format_detect.h"
#include "io/image_io.h"

namespace vm {
namespace {

const char* const kAbandoned = "the decode was abandoned";

LayerFileReader& layerFileReader() {
  // One reader for the whole process; setLayerFileReader replaces it.
  static LayerFileReader reader;
  return reader;
}

// A file of annotation objects read by the installed reader, the objects kept apart; false
// when the file is of another format or no reader is installed.
bool readLayerFile(const DecodeRequest& request, DecodeResult& result) {
  // With no reader installed, every file goes to the engine.
  if (!layerFileReader()) return false;
  const int format = FormatOfFile(request.path, FormatOfFileMode::Fallback);
  if (format != ioIEV && format != ioALL) return false;
  TIEFileStream stream(request.path, TIEFileStream::Mode::Read);
  result.params = request.params;
  std::string why;
  result.ok = layerFileReader()(stream, format, *result.bitmap, result.params, result.layer, why);
  if (!result.ok) {
    result.error = why;
    result.layer.reset();
    // true is returned on failure too, so a file the layer reader took is not tried again by the
    // engine.
    return true;
  }
  // On success, FileName and FileType are set here, because the engine never saw the file.
  result.params.FileName = request.path;
  result.params.FileType = format;
  return true;
}

}  // namespace

void setLayerFileReader(LayerFileReader reader) { layerFileReader() = std::move(reader); }

DecodeResult decodeFile(const DecodeRequest& request, const std::atomic<bool>* abort, const DecodeProgress& progress) {
  DecodeResult result;
  TImageIO io(result.bitmap.get());
  io.Params() = request.params;
  if (request.viewBackground) {
    const TColor background = rgbToColor(*request.viewBackground);
    io.AttachedView.Background = [background] { return background; };
  }
  // A null abort pointer means the decode is never abandoned.
  const auto abandoned = [abort] { return abort && abort->load(std::memory_order_relaxed); };
  // The engine's abort flag is set here, on the decoding thread, never from outside.
  io.OnProgress = [&](void*, int percent) {
    if (progress) progress(percent);
    if (abandoned()) io.SetAborting(true);
  };
  // An abort set before the start returns without touching the file.
  if (abandoned()) {
    result.error = kAbandoned;
    return result;
  }
  try {
    // The layer reader's result is returned as is, skipping the parameter copy at the end.
    if (readLayerFile(request, result)) return result;
    const bool loaded =
        request.mode == DecodeMode::Auto ? io.LoadFromFileAuto(request.path) : io.LoadFromFile(request.path, true);
    // Abandonment is checked first, so a load cut short reports abandonment rather than the
    // engine's error.
    if (abandoned())
      result.error = kAbandoned;
    else if (loaded)
      result.ok = true;
    else
      result.error = io.LastError().empty() ? "cannot read the file" : io.LastError();
  } catch (const EIEException& e) {
    result.error = e.what();
  } catch (const std::bad_alloc&) {
    result.error = "not enough memory to decode the image";
  }
  // The engine's parameters are copied even when the read failed.
  result.params = io.Params();
  return result;
}

}  // namespace vm
