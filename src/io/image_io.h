// TImageIO: reads image files and streams into a TIEBitmap and writes the bitmap back.
//
// It finds a file's format from its content or extension, dispatches to the format's codec
// through the registry, keeps the description of the last file read or written in Params,
// reports progress and finishes every operation by reporting 100 and raising OnFinishWork.
// Loads and saves return true when they worked; on failure LastError says why.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "image/bitmap.h"
#include "image/events.h"
#include "io/codec.h"
#include "io/format_registry.h"
#include "io/io_params.h"
#include "io/stream.h"

namespace vm {

class TImageIO {
 public:
  explicit TImageIO(TIEBitmap* bitmap = nullptr) : fBitmap(bitmap) {}
  TImageIO(const TImageIO&) = delete;
  TImageIO& operator=(const TImageIO&) = delete;

  TIEBitmap* IEBitmap() const { return fBitmap; }
  void SetIEBitmap(TIEBitmap* bitmap) { fBitmap = bitmap; }
  TIOParams& Params() { return fParams; }
  const TIOParams& Params() const { return fParams; }
  bool Aborting() const { return fAborting; }
  void SetAborting(bool v) { fAborting = v; }
  // Why the last load or save failed ("" after a success).
  const std::string& LastError() const { return fLastError; }

  TIEProgressEvent OnProgress;
  TNotifyEvent OnFinishWork;
  // Raised after a load that reached a reader, for the attached view to refresh itself.
  TNotifyEvent OnImageLoaded;
  // The view the engine belongs to, where it has one. A PNG load presets the file's background
  // (PNG_Background) with the view's background colour and gives the view the background a
  // file names.
  struct TIEAttachedView {
    std::function<TColor()> Background;
    std::function<void(TColor)> SetBackground;
  } AttachedView;

  // Loading ---------------------------------------------------------------------------------
  // With a given code; 0 finds the code from the content.
  bool LoadFromFile(const std::filesystem::path& FileName, int FileFormat);
  // Code from the extension; when that fails and bCheckUnknown, from the content.
  bool LoadFromFile(const std::filesystem::path& FileName, bool bCheckUnknown);
  // Code from the content, the extension as fallback.
  bool LoadFromFileAuto(const std::filesystem::path& FileName);
  // With the given code; 0 does nothing.
  bool LoadFromFileFormat(const std::filesystem::path& FileName, int FileFormat);
  // At the stream's position; code 0 detects from the content there.
  bool LoadFromStream(TIEStream& Stream, int FileFormat = 0);
  bool LoadFromStreamFormat(TIEStream& Stream, int FileFormat);
  // Fills Params from the header without touching the bitmap.
  bool ParamsFromFile(const std::filesystem::path& FileName, bool bUseExtension = false);
  bool ParamsFromStream(TIEStream& Stream, int FileFormat = 0);

  // Saving ----------------------------------------------------------------------------------
  // ImageFormat <= 0: the format from the name's extension. The target is replaced only by a
  // complete file. No writer for the format: nothing is written, the result is false.
  bool SaveToFile(const std::filesystem::path& FileName, int ImageFormat = -1);
  bool SaveToStream(TIEStream& Stream, int FileType);

  // Metafiles ---------------------------------------------------------------------------------
  // Renders a WMF or EMF drawing into the bitmap. Width and Height: a positive value is used,
  // -1 follows the other side in the drawing's proportions, both -1 give the drawing's own
  // size (the longer side bounded by MaxImageEMFSize). WithAlpha: the areas the drawing leaves
  // empty become transparent. Needs the player (installMetafileImport, in vm_metafile).
  bool ImportMetafile(const std::filesystem::path& FileName, int Width, int Height, bool WithAlpha);
  bool ImportMetafile(TIEStream& Stream, int Width, int Height, bool WithAlpha);

 private:
  bool loadWith(const TIEFileFormatInfo& format, TIEStream& stream, bool preview, TIEBitmap& target);
  bool loadFileWith(const std::filesystem::path& FileName, int FileFormat);
  bool saveWith(const TIEFileFormatInfo& format, TIEStream& stream, bool toFile);
  TProgressRec progressRecord();
  bool fail(const std::string& why);
  void finish();

  TIEBitmap* fBitmap;
  TIOParams fParams;
  bool fAborting = false;
  std::string fLastError;
};

// The metafile renderer ImportMetafile calls: empty until the player is installed.
using TMetafileRenderer = std::function<void(TIEStream& Stream, int Width, int Height, bool WithAlpha,
                                             TIEBitmap& Bitmap, TIOParams& Params, TProgressRec& Progress)>;
TMetafileRenderer& MetafileRenderer();

// A one-line description of the last file: "Windows Bitmap (BMP v3)".
std::string GetFileTypeStr(const TIOParams& params);

}  // namespace vm
