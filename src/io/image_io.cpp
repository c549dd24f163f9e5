/*
 * Carries out TImageIO's loads and saves. Each load settles on a format code (given, found from
 * the content, or taken from the extension), looks up its registry row and passes it to loadWith.
 * loadWith resets Params, runs the row's reader or the attached view's LoadObjects, then fills in
 * DPI and FileType. Saves find the row, and saveWith hands the writer the bitmap or a converted
 * copy. Codecs report failure through the flag and message that progressRecord points them at, and
 * a FinishGuard ends each operation with progress 100 and OnFinishWork, even when an exception
 * leaves it.
 */
#include "io/image_io.h"

#include <memory>
#include <optional>

#include "image/exception.h"
#include "image/system_colors.h"
#include "io/file_types.h"
#include "io/format_detect.h"
#include "io/safe_file_writer.h"

namespace vm {
namespace {

// Runs the finish step when the operation leaves, by return or by exception.
class FinishGuard {
 public:
  explicit FinishGuard(std::function<void()> finish) : finish_(std::move(finish)) {}
  // The finish step runs from the destructor, so a stream constructor that raises still reports
  // 100 and OnFinishWork to the handlers.
  ~FinishGuard() { finish_(); }

 private:
  std::function<void()> finish_;
};

bool isURL(const std::filesystem::path& name) {
  std::string s = name.string();
  for (auto& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s.starts_with("http://") || s.starts_with("https://") || s.starts_with("ftp://");
}

bool isObjectFile(int fileType) { return fileType == ioIEV || fileType == ioALL; }

std::string describe(int fileType) {
  const auto* row = IEFileFormats().byCode(fileType);
  return row ? row->FullName : "format " + std::to_string(fileType);
}

}  // namespace

TProgressRec TImageIO::progressRecord() {
  TProgressRec progress;
  progress.Sender = this;
  // OnProgress is read when the codec reports, not when the record is built, so a handler set in
  // between is still called; the record holds this and must not outlive the engine.
  progress.fOnProgress = [this](void* sender, int per) {
    if (OnProgress) OnProgress(sender, per);
  };
  // Codecs get pointers to this engine's own flag and message, so a reader that sets Aborting or
  // ErrorText fails the operation directly.
  progress.Aborting = &fAborting;
  progress.ErrorText = &fLastError;
  return progress;
}

bool TImageIO::fail(const std::string& why) {
  fAborting = true;
  // The first reason wins: a message a codec wrote through ErrorText is not overwritten by the
  // caller's more general one.
  if (fLastError.empty()) fLastError = why;
  return false;
}

void TImageIO::finish() {
  if (OnProgress) OnProgress(this, 100);
  if (OnFinishWork) OnFinishWork(this);
}

// --- loading ------------------------------------------------------------------------------

bool TImageIO::loadWith(const TIEFileFormatInfo& format, TIEStream& stream, bool preview, TIEBitmap& target) {
  fAborting = false;
  fParams.ResetInfo();
  // The preset is taken after ResetInfo, which would otherwise wipe the PNG_Background it writes;
  // previews skip it and leave the view alone.
  const std::optional<TRGB> preset = preview ? std::nullopt : presetFromView(format.FileType);
  if (!preview) target.RemoveAlphaChannel(false);
  TProgressRec progress = progressRecord();
  if (toAttachedView(format.FileType, preview)) {
    AttachedView.LoadObjects(stream, format.FileType, fParams, progress);
  } else {
    // What the colours mean comes from the file: readers of formats with profiles attach theirs.
    if (!preview) target.ColorProfile().Clear();
    format.ReadFunction(stream, target, fParams, progress, preview);
  }
  if (!preview) backgroundToView(format.FileType, preset);
  const int defaultDpiX = IEGlobalSettings().DefaultDPIX, defaultDpiY = IEGlobalSettings().DefaultDPIY;
  // Values below 2, as from a file with no resolution, fall back to the global default, each axis
  // on its own: DpiX 300 with DpiY 0 ends as 300 and DefaultDPIY.
  if (fParams.DpiX() < 2) fParams.SetDpiX(defaultDpiX);
  if (fParams.DpiY() < 2) fParams.SetDpiY(defaultDpiY);
  fParams.FileType = format.FileType;
  // A reader that failed without a message gets one naming the format, such as "cannot read the
  // GIF Image data".
  if (fAborting && fLastError.empty()) fLastError = "cannot read the " + format.FullName + " data";
  return !fAborting;
}

// Object files go to the attached annotation view, where there is one.
bool TImageIO::toAttachedView(int fileType, bool preview) const {
  // Previews never reach the view, and without LoadObjects the object formats fall back to the
  // registry's reader.
  return !preview && isObjectFile(fileType) && AttachedView.LoadObjects;
}

bool TImageIO::readable(const TIEFileFormatInfo& format) const {
  return format.ReadFunction || toAttachedView(format.FileType, false);
}

// The view's colour, which a PNG's background is preset with.
std::optional<TRGB> TImageIO::viewBackgroundFor(int fileType) const {
  if (fileType != ioPNG || !AttachedView.Background) return std::nullopt;
  return resolvedRGB(AttachedView.Background());
}

std::optional<TRGB> TImageIO::presetFromView(int fileType) {
  const std::optional<TRGB> preset = viewBackgroundFor(fileType);
  // The reader leaves this value in place when the file names no background, which is how
  // backgroundToView tells the two cases apart.
  if (preset) fParams.PNG_Background = *preset;
  return preset;
}

// The view shows a PNG's own background colour (a file without one leaves the view's as it
// was) and a GIF's transparent colour, else its background colour.
void TImageIO::backgroundToView(int fileType, std::optional<TRGB> preset) {
  if (!AttachedView.SetBackground) return;
  // Only a changed value counts as the file's own: with a white view, a file that names black
  // turns the view black, while a file without a background leaves white and makes no call.
  if (fileType == ioPNG && preset && fParams.PNG_Background != *preset) {
    AttachedView.SetBackground(rgbToColor(fParams.PNG_Background));
  } else if (fileType == ioGIF && !fAborting) {
    AttachedView.SetBackground(rgbToColor(fParams.GIF_FlagTranspColor ? fParams.GIF_TranspColor : fParams.GIF_Background));
  }
}

// The preset is read from the view as it is now, so a PNG whose background equals the view's
// colour changes nothing.
void TImageIO::BackgroundToView() { backgroundToView(fParams.FileType, viewBackgroundFor(fParams.FileType)); }

bool TImageIO::loadFileWith(const std::filesystem::path& FileName, int FileFormat) {
  const TIEFileFormatInfo* format = IEFileFormats().byCode(FileFormat);
  if (!format || !readable(*format)) return fail("no reader for " + describe(FileFormat));
  fAborting = true;
  TIEFileStream stream(FileName, TIEFileStream::Mode::Read);  // raises with Aborting still set
  const bool ok = loadWith(*format, stream, false, *fBitmap);
  // The name, OnImageLoaded and the unmodified flag follow any read that reached a reader,
  // including one that failed.
  fParams.FileName = FileName;
  if (OnImageLoaded) OnImageLoaded(this);
  fBitmap->SetModified(false);
  return ok;
}

bool TImageIO::LoadFromFile(const std::filesystem::path& FileName, int FileFormat) {
  fLastError.clear();
  // Without a bitmap the call fails before the guard exists, so no finish step runs.
  if (!fBitmap) return fail("no bitmap to read into");
  FinishGuard guard([this] { finish(); });
  if (FileName.empty()) return fail("no file name");
  if (isURL(FileName)) return fail("loading from URLs is not supported");
  // A code of 0 is resolved from the content; a file still unrecognised fails, and exists, in its
  // error_code form that does not raise, tells a missing file from an unknown format.
  if (FileFormat == ioUnknown) FileFormat = FormatOfFile(FileName, FormatOfFileMode::Content);
  if (FileFormat == ioUnknown) {
    std::error_code ec;
    return fail(std::filesystem::exists(FileName, ec) ? "unknown file format" : "file not found");
  }
  return loadFileWith(FileName, FileFormat);
}

bool TImageIO::LoadFromFile(const std::filesystem::path& FileName, bool bCheckUnknown) {
  fLastError.clear();
  fAborting = true;
  if (!fBitmap) return fail("no bitmap to read into");
  if (isURL(FileName)) return LoadFromFile(FileName, ioUnknown);
  const TIEFileFormatInfo* row = IEFileFormats().byExtension(upperExtension(FileName));
  const int code = row ? row->FileType : ioUnknown;
  bool result = false;
  if (code != ioUnknown) result = LoadFromFile(FileName, code);
  // When the extension's load fails ("photo.png" holding JPEG data tries ioPNG first), the content
  // decides; a content code equal to the extension's is skipped so the failed read is not
  // repeated.
  if (!result && bCheckUnknown) {
    const int content = FormatOfFile(FileName, FormatOfFileMode::Content);
    if (content != ioUnknown && content != code) {
      fLastError.clear();
      // Each inner load has its own guard, so a retried file raises OnFinishWork twice.
      result = LoadFromFile(FileName, content);
    }
  }
  // Reached only when no inner load ran: the extension names no format and the content was not
  // checked or gave nothing, so the finish step is raised here.
  if (code == ioUnknown && !result && fLastError.empty()) {
    FinishGuard guard([this] { finish(); });
    return fail("unknown file format");
  }
  return result;
}

bool TImageIO::LoadFromFileAuto(const std::filesystem::path& FileName) {
  // Fallback mode gives the content's code, else the extension's; the non-zero code then skips
  // detection in LoadFromFile.
  const int code = FormatOfFile(FileName, FormatOfFileMode::Fallback);
  if (code == ioUnknown) {
    fLastError.clear();
    FinishGuard guard([this] { finish(); });
    std::error_code ec;
    return fail(std::filesystem::exists(FileName, ec) ? "unknown file format" : "file not found");
  }
  return LoadFromFile(FileName, code);
}

bool TImageIO::LoadFromFileFormat(const std::filesystem::path& FileName, int FileFormat) {
  if (FileFormat == ioUnknown) return false;
  return LoadFromFile(FileName, FileFormat);
}

bool TImageIO::LoadFromStream(TIEStream& Stream, int FileFormat) {
  fLastError.clear();
  if (!fBitmap) return fail("no bitmap to read into");
  FinishGuard guard([this] { finish(); });
  // detectFormat puts the stream back where it was, so the reader starts at the same position.
  if (FileFormat == ioUnknown) FileFormat = detectFormat(Stream);
  const TIEFileFormatInfo* format = IEFileFormats().byCode(FileFormat);
  if (!format || !readable(*format))
    return fail(FileFormat == ioUnknown ? "unknown file format" : "no reader for " + describe(FileFormat));
  const bool ok = loadWith(*format, Stream, false, *fBitmap);
  fParams.FileName.clear();
  if (OnImageLoaded) OnImageLoaded(this);
  fBitmap->SetModified(false);
  return ok;
}

bool TImageIO::LoadFromDecoded(TIEBitmap& decoded, const TIOParams& params) {
  fLastError.clear();
  if (!fBitmap) return fail("no bitmap to read into");
  FinishGuard guard([this] { finish(); });
  fAborting = false;
  fBitmap->Swap(decoded);
  // AttachedTo is the one field of this engine's Params kept across the copy.
  void* const attachedTo = fParams.AttachedTo;
  fParams = params;
  fParams.AttachedTo = attachedTo;
  BackgroundToView();
  if (OnImageLoaded) OnImageLoaded(this);
  fBitmap->SetModified(false);
  return true;
}

bool TImageIO::LoadFromStreamFormat(TIEStream& Stream, int FileFormat) {
  if (FileFormat == ioUnknown) return false;
  return LoadFromStream(Stream, FileFormat);
}

bool TImageIO::ParamsFromStream(TIEStream& Stream, int FileFormat) {
  fLastError.clear();
  if (FileFormat == ioUnknown) FileFormat = detectFormat(Stream);
  const TIEFileFormatInfo* format = IEFileFormats().byCode(FileFormat);
  // Only a registry reader is accepted: a preview never goes to the attached view, so its
  // LoadObjects cannot stand in.
  if (!format || !format->ReadFunction)
    return fail(FileFormat == ioUnknown ? "unknown file format" : "no reader for " + describe(FileFormat));
  TIEBitmap scratch;  // a reader may allocate even for a preview; the target stays as it is
  const bool ok = loadWith(*format, Stream, true, scratch);
  fParams.FileName.clear();
  return ok;
}

bool TImageIO::ParamsFromFile(const std::filesystem::path& FileName, bool bUseExtension) {
  fLastError.clear();
  int code = ioUnknown;
  if (bUseExtension) {
    const auto* row = IEFileFormats().byExtension(upperExtension(FileName));
    code = row ? row->FileType : ioUnknown;
  } else {
    // The code is fixed before the file is opened and passed on as non-zero, so ParamsFromStream
    // does not detect it again.
    code = FormatOfFile(FileName, FormatOfFileMode::Content);
  }
  if (code == ioUnknown) return fail("unknown file format");
  TIEFileStream stream(FileName, TIEFileStream::Mode::Read);
  const bool ok = ParamsFromStream(stream, code);
  fParams.FileName = FileName;
  return ok;
}

// --- saving -------------------------------------------------------------------------------

bool TImageIO::saveWith(const TIEFileFormatInfo& format, TIEStream& stream, bool toFile) {
  // The writer gets the pixels in a format it takes; the caller's bitmap is never changed.
  const auto takes = [&](TIEPixelFormat f) {
    // Without WritesPixelFormat a writer takes ie24RGB and ie1g only; a bitmap in any other pixel
    // format is handed over as a converted copy.
    return format.WritesPixelFormat ? format.WritesPixelFormat(f, toFile) : f == ie24RGB || f == ie1g;
  };
  std::unique_ptr<TIEBitmap> converted;
  if (!takes(fBitmap->PixelFormat())) {
    converted = std::make_unique<TIEBitmap>(*fBitmap);
    converted->SetPixelFormat(ie24RGB);
  }
  fAborting = false;
  TProgressRec progress = progressRecord();
  format.WriteFunction(stream, converted ? *converted : *fBitmap, fParams, progress);
  // As in loadWith, a writer that failed without a message gets one naming the format.
  if (fAborting && fLastError.empty()) fLastError = "cannot write the " + format.FullName + " file";
  return !fAborting;
}

// Object files are written by the attached annotation view from its objects.
bool TImageIO::saveObjects(TIEStream& stream, int fileType) {
  if (!AttachedView.SaveObjects) return fail("no annotation view to save " + describe(fileType) + " from");
  // Cleared before the view writes so that only its result decides; a false result becomes a
  // message here.
  fAborting = false;
  if (!AttachedView.SaveObjects(stream, fileType)) return fail("cannot write the " + describe(fileType) + " file");
  fParams.FileType = fileType;
  return true;
}

bool TImageIO::SaveToFile(const std::filesystem::path& FileName, int ImageFormat) {
  fLastError.clear();
  if (FileName.empty()) return fail("no file name");
  const TIEFileFormatInfo* named = IEFileFormats().byExtension(upperExtension(FileName));
  // An explicit code wins, else the extension's row: "scene.iev" with -1 is saved by the view even
  // when the bitmap is empty, because that check comes after this branch.
  const int objectFile = ImageFormat > 0 ? ImageFormat : named ? named->FileType : ioUnknown;
  if (isObjectFile(objectFile)) {
    FinishGuard guard([this] { finish(); });
    // Set before the writer is created so that Aborting stays true if creating the file raises;
    // saveObjects and saveWith clear it once they reach the writer.
    fAborting = true;
    SafeFileWriter writer(FileName);  // raises "Cannot create file" with Aborting set
    if (!saveObjects(writer.Stream(), objectFile)) return false;
    if (!writer.Commit()) return fail("cannot write \"" + FileName.string() + "\"");
    fParams.FileName = FileName;
    return true;
  }
  if (!fBitmap || fBitmap->IsEmpty()) return fail("no image to save");
  // A positive ImageFormat is looked up by code; otherwise the name decides through writerForName.
  const TIEFileFormatInfo* format = ImageFormat > 0 ? IEFileFormats().byCode(ImageFormat) : writerForName(FileName);
  if (!format || !format->WriteFunction) {
    // The code is worked out again to tell a name that no format claims from a format that has no
    // writer.
    const int code = ImageFormat > 0 ? ImageFormat : saveFormatOfName(FileName);
    return fail(code == ioUnknown ? "no image format has the extension of \"" + FileName.filename().string() + "\""
                                  : "no writer for " + describe(code));
  }
  const int code = format->FileType;
  FinishGuard guard([this] { finish(); });
  fAborting = true;
  SafeFileWriter writer(FileName);  // raises "Cannot create file" with Aborting set
  if (!saveWith(*format, writer.Stream(), true)) return false;
  if (!writer.Commit()) return fail("cannot write \"" + FileName.string() + "\"");
  fParams.FileName = FileName;
  fParams.FileType = code;
  return true;
}

bool TImageIO::SaveToStream(TIEStream& Stream, int FileType) {
  fLastError.clear();
  // Object files need no bitmap; unlike loading, a code of 0 is not resolved from the content.
  if (isObjectFile(FileType)) {
    FinishGuard guard([this] { finish(); });
    if (!saveObjects(Stream, FileType)) return false;
    fParams.FileName.clear();
    return true;
  }
  if (!fBitmap || fBitmap->IsEmpty()) return fail("no image to save");
  const TIEFileFormatInfo* format = IEFileFormats().byCode(FileType);
  if (!format || !format->WriteFunction) return fail("no writer for " + describe(FileType));
  FinishGuard guard([this] { finish(); });
  if (!saveWith(*format, Stream, false)) return false;
  fParams.FileName.clear();
  fParams.FileType = FileType;
  return true;
}

// --- metafiles ------------------------------------------------------------------------------

TMetafileRenderer& MetafileRenderer() {
  static TMetafileRenderer renderer;
  return renderer;
}

bool TImageIO::ImportMetafile(TIEStream& Stream, int Width, int Height, bool WithAlpha) {
  fLastError.clear();
  if (!fBitmap) return fail("no bitmap to read into");
  FinishGuard guard([this] { finish(); });
  // An empty renderer converts to false, so without the player the import fails with this message
  // before anything is read.
  if (!MetafileRenderer()) return fail("metafile import is not available in this program");
  fAborting = false;
  TProgressRec progress = progressRecord();
  MetafileRenderer()(Stream, Width, Height, WithAlpha, *fBitmap, fParams, progress);
  fParams.FileName.clear();
  if (OnImageLoaded) OnImageLoaded(this);
  fBitmap->SetModified(false);
  return !fAborting;
}

bool TImageIO::ImportMetafile(const std::filesystem::path& FileName, int Width, int Height, bool WithAlpha) {
  // Aborting stays set if opening the file raises; the stream overload clears it once a renderer
  // is installed.
  fAborting = true;
  TIEFileStream stream(FileName, TIEFileStream::Mode::Read);  // raises with Aborting still set
  const bool ok = ImportMetafile(stream, Width, Height, WithAlpha);
  fParams.FileName = FileName;
  return ok;
}

}  // namespace vm
