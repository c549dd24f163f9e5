// Decoding one file into a bitmap of its own, apart from the image on show: a decode that
// fails leaves every document as it was, and one that works is adopted by a document
// (Document::Adopt). The job owns its engine, so it runs on any thread: the loader's and the
// preloader's worker threads, and a thread of its own at start-up.
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "document/document_layer.h"
#include "image/bitmap.h"
#include "io/stream.h"
#include "io/io_params.h"

namespace vm {

// How the file's format is found: from the content with the extension as fallback
// (LoadFromFileAuto), or from the extension with the content when that fails (LoadFromFile
// with bCheckUnknown).
enum class DecodeMode { Auto, ByExtension };

struct DecodeRequest {
  std::filesystem::path path;
  // The reading options the load starts from: ImageIndex for a page, the format groups.
  TIOParams params;
  DecodeMode mode = DecodeMode::Auto;
  // The shown view's background colour, resolved. A PNG's background is preset with it as
  // the view's own engine would do, so that LoadFromDecoded treats the file alike.
  std::optional<TRGB> viewBackground;
};

struct DecodeResult {
  bool ok = false;
  std::string error;  // why the decode failed ("" when it worked)
  std::unique_ptr<TIEBitmap> bitmap = std::make_unique<TIEBitmap>();
  TIOParams params;  // the file's description, as Params after a load
  // A file of annotation objects also gives the objects, apart from the image they lie on.
  std::unique_ptr<DocumentLayer> layer;
};

// Reads a file of annotation objects (the codes ioIEV and ioALL) into the image they lie on
// and a layer holding the objects, which stay editable. Must not need the UI thread. False,
// with `why` set, when the file is damaged.
using LayerFileReader = std::function<bool(TIEStream& stream, int fileType, TIEBitmap& bitmap, TIOParams& params,
                                           std::unique_ptr<DocumentLayer>& layer, std::string& why)>;
// The annotation layer installs its reader once at start-up; until then such files are read
// by the engine's registry like any other.
void setLayerFileReader(LayerFileReader reader);

// Percent done, as the reader reports it.
using DecodeProgress = std::function<void(int percent)>;

// Decodes request.path with an engine of its own. `abort`, when given, is polled each time
// the reader reports progress (every percent of the rows for the large-image codecs); once
// set, the read stops and the result fails. Errors the stream raises ("Cannot open file")
// come back as the result's error, never as an exception.
DecodeResult decodeFile(const DecodeRequest& request, const std::atomic<bool>* abort = nullptr,
                        const DecodeProgress& progress = {});

}  // namespace vm
