// TImageIO: reads image files and streams into a TIEBitmap and writes the bitmap back.
//
// It finds a file's format from its content or extension, dispatches to the format's codec
// through the registry, keeps the description of the last file read or written in Params,
// reports progress and finishes every operation by reporting 100 and raising OnFinishWork.
// Loads and saves return true when they worked; on failure LastError says why.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "image/bitmap.h"
#include "image/events.h"
#include "io/codec.h"
#include "io/file_types.h"
#include "io/format_registry.h"
#include "io/io_params.h"
#include "io/print_preview_params.h"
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
  // file names; a GIF load gives the view its transparent or background colour.
  // An annotation view (LoadObjects and SaveObjects set) reads vector-object and
  // layers-and-objects files (ioIEV, ioALL) onto itself, as a reader would (failing through
  // Progress), and writes them from its objects; without one, loading them takes the
  // registry's reader and saving them fails.
  struct TIEAttachedView {
    std::function<TColor()> Background;
    std::function<void(TColor)> SetBackground;
    std::function<void(TIEStream& Stream, int FileType, TIOParams& Params, TProgressRec& Progress)> LoadObjects;
    std::function<bool(TIEStream& Stream, int FileType)> SaveObjects;
  } AttachedView;

  // Printing (the printing library reads these) ------------------------------------------------
  TIEDialogsMeasureUnit DialogsMeasureUnit = ieduInches;
  TIOPrintPreviewParams PrintPreviewParams;
  // Used when the image is printed smaller than its pixel size; rfNone sends it unfiltered.
  TResampleFilter PrintingFilterOnSubsampling = rfFastLinear;
  // A specified print size keeps the image's aspect ratio.
  bool PrintingMaintainAR = true;
  // Re-select the current printer before the print dialog shows.
  bool ResetPrinter = true;
  // When set, every printing step appends a dated line to this text file.
  std::filesystem::path PrintLogFile;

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
  // Makes an image decoded elsewhere (another engine, maybe on another thread) the current
  // image, as if this engine had just read the file: `decoded` and the bitmap exchange their
  // pictures without a pixel being copied (`decoded` receives the old picture, for the caller
  // to free), Params becomes `params`, the view gets the file's background as after a load,
  // then OnImageLoaded, the bitmap unmodified, progress 100 and OnFinishWork. The result is
  // taken as read: hand over only a load that succeeded. For a PNG the decoding engine should
  // have had this view's background as its preset (an AttachedView whose Background gives
  // it), so that a file without a background of its own leaves the view's colour alone.
  bool LoadFromDecoded(TIEBitmap& decoded, const TIOParams& params);
  // Gives the attached view the background the file last read names, as a load does (a PNG's
  // own background colour, a GIF's transparent or background colour): for a view that starts
  // showing an image read elsewhere.
  void BackgroundToView();
  // Fills Params from the header without touching the bitmap.
  bool ParamsFromFile(const std::filesystem::path& FileName, bool bUseExtension = false);
  bool ParamsFromStream(TIEStream& Stream, int FileFormat = 0);

  // Per-format loads: LoadFromFile and LoadFromStream with the format fixed, whatever the
  // name or content says. TIFF and GIF give the pages or frames in the file, -1 on failure.
  int LoadFromFileTIFF(const std::filesystem::path& FileName) { return countOf(LoadFromFile(FileName, ioTIFF)); }
  int LoadFromStreamTIFF(TIEStream& Stream) { return countOf(LoadFromStream(Stream, ioTIFF)); }
  int LoadFromFileGIF(const std::filesystem::path& FileName) { return countOf(LoadFromFile(FileName, ioGIF)); }
  int LoadFromStreamGIF(TIEStream& Stream) { return countOf(LoadFromStream(Stream, ioGIF)); }
  bool LoadFromFileJpeg(const std::filesystem::path& FileName) { return LoadFromFile(FileName, ioJPEG); }
  bool LoadFromStreamJpeg(TIEStream& Stream) { return LoadFromStream(Stream, ioJPEG); }
  bool LoadFromFilePCX(const std::filesystem::path& FileName) { return LoadFromFile(FileName, ioPCX); }
  bool LoadFromStreamPCX(TIEStream& Stream) { return LoadFromStream(Stream, ioPCX); }
  bool LoadFromFileBMP(const std::filesystem::path& FileName) { return LoadFromFile(FileName, ioBMP); }
  bool LoadFromStreamBMP(TIEStream& Stream) { return LoadFromStream(Stream, ioBMP); }
  bool LoadFromFileICO(const std::filesystem::path& FileName) { return LoadFromFile(FileName, ioICO); }
  bool LoadFromStreamICO(TIEStream& Stream) { return LoadFromStream(Stream, ioICO); }
  bool LoadFromFileCUR(const std::filesystem::path& FileName) { return LoadFromFile(FileName, ioCUR); }
  bool LoadFromStreamCUR(TIEStream& Stream) { return LoadFromStream(Stream, ioCUR); }
  bool LoadFromFilePNG(const std::filesystem::path& FileName) { return LoadFromFile(FileName, ioPNG); }
  bool LoadFromStreamPNG(TIEStream& Stream) { return LoadFromStream(Stream, ioPNG); }
  bool LoadFromFileDCX(const std::filesystem::path& FileName) { return LoadFromFile(FileName, ioDCX); }
  bool LoadFromStreamDCX(TIEStream& Stream) { return LoadFromStream(Stream, ioDCX); }
  bool LoadFromFileTGA(const std::filesystem::path& FileName) { return LoadFromFile(FileName, ioTGA); }
  bool LoadFromStreamTGA(TIEStream& Stream) { return LoadFromStream(Stream, ioTGA); }
  bool LoadFromFilePXM(const std::filesystem::path& FileName) { return LoadFromFile(FileName, ioPXM); }
  bool LoadFromStreamPXM(TIEStream& Stream) { return LoadFromStream(Stream, ioPXM); }

  // Saving ----------------------------------------------------------------------------------
  // ImageFormat <= 0: the format from the name's extension. The target is replaced only by a
  // complete file. No writer for the format: nothing is written, the result is false.
  bool SaveToFile(const std::filesystem::path& FileName, int ImageFormat = -1);
  bool SaveToStream(TIEStream& Stream, int FileType);
  // Per-format saves: SaveToFile and SaveToStream with the format fixed, whatever the name says.
  bool SaveToFileTIFF(const std::filesystem::path& FileName) { return SaveToFile(FileName, ioTIFF); }
  bool SaveToStreamTIFF(TIEStream& Stream) { return SaveToStream(Stream, ioTIFF); }
  bool SaveToFileGIF(const std::filesystem::path& FileName) { return SaveToFile(FileName, ioGIF); }
  bool SaveToStreamGIF(TIEStream& Stream) { return SaveToStream(Stream, ioGIF); }
  bool SaveToFileJpeg(const std::filesystem::path& FileName) { return SaveToFile(FileName, ioJPEG); }
  bool SaveToStreamJpeg(TIEStream& Stream) { return SaveToStream(Stream, ioJPEG); }
  bool SaveToFilePCX(const std::filesystem::path& FileName) { return SaveToFile(FileName, ioPCX); }
  bool SaveToStreamPCX(TIEStream& Stream) { return SaveToStream(Stream, ioPCX); }
  bool SaveToFileBMP(const std::filesystem::path& FileName) { return SaveToFile(FileName, ioBMP); }
  bool SaveToStreamBMP(TIEStream& Stream) { return SaveToStream(Stream, ioBMP); }
  bool SaveToFileICO(const std::filesystem::path& FileName) { return SaveToFile(FileName, ioICO); }
  bool SaveToStreamICO(TIEStream& Stream) { return SaveToStream(Stream, ioICO); }
  bool SaveToFilePNG(const std::filesystem::path& FileName) { return SaveToFile(FileName, ioPNG); }
  bool SaveToStreamPNG(TIEStream& Stream) { return SaveToStream(Stream, ioPNG); }
  bool SaveToFileTGA(const std::filesystem::path& FileName) { return SaveToFile(FileName, ioTGA); }
  bool SaveToStreamTGA(TIEStream& Stream) { return SaveToStream(Stream, ioTGA); }
  bool SaveToFilePXM(const std::filesystem::path& FileName) { return SaveToFile(FileName, ioPXM); }
  bool SaveToStreamPXM(TIEStream& Stream) { return SaveToStream(Stream, ioPXM); }

  // Metafiles ---------------------------------------------------------------------------------
  // Renders a WMF or EMF drawing into the bitmap. Width and Height: a positive value is used,
  // -1 follows the other side in the drawing's proportions, both -1 give the drawing's own
  // size (the longer side bounded by MaxImageEMFSize). WithAlpha: the areas the drawing leaves
  // empty become transparent. Needs the player (installMetafileImport, in vm_metafile).
  bool ImportMetafile(const std::filesystem::path& FileName, int Width, int Height, bool WithAlpha);
  bool ImportMetafile(TIEStream& Stream, int Width, int Height, bool WithAlpha);

 private:
  bool loadWith(const TIEFileFormatInfo& format, TIEStream& stream, bool preview, TIEBitmap& target);
  std::optional<TRGB> presetFromView(int fileType);
  std::optional<TRGB> viewBackgroundFor(int fileType) const;
  void backgroundToView(int fileType, std::optional<TRGB> preset);
  bool loadFileWith(const std::filesystem::path& FileName, int FileFormat);
  bool saveWith(const TIEFileFormatInfo& format, TIEStream& stream, bool toFile);
  bool readable(const TIEFileFormatInfo& format) const;
  bool toAttachedView(int fileType, bool preview) const;
  bool saveObjects(TIEStream& stream, int fileType);
  // The pages or frames of the file just read, -1 when the read failed.
  int countOf(bool loaded) const { return loaded ? fParams.ImageCount() : -1; }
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
