// The annotation layer's pictures, its object files (objects blocks, layers and objects), its
// undo states, and the I/O engine's load and save paths for those files.
#include <QApplication>
#include <QThread>
#include <cstdint>

#include "image/checked_size.h"
#include "image/exception.h"
#include "io/file_types.h"
#include "io/format_registry.h"
#include "io/safe_file_writer.h"
#include "io/stream_reader.h"
#include "vect/iev_block.h"
#include "vect/image_vect.h"

namespace vm {

namespace {

// The layers block: a version, the number of layers (this view has one: the image), then
// each layer as an Integer length and that many bytes of PNG file.
constexpr int32_t kLayersVersion = 1;
constexpr int kMaxPngLevel = 9;

void writeInt(TIEStream& stream, int32_t v, bool& ok) {
  const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
  ok = ok && stream.WriteAll(b, 4);
}

}  // namespace

// --- pictures -------------------------------------------------------------------------------

void TImageVect::releasePicture(int idx) {
  if (idx < 0 || size_t(idx) >= fPictures.size()) return;
  PictureSlot& slot = fPictures[size_t(idx)];
  if (--slot.RefCount <= 0) slot = PictureSlot{};
  dropFreeTail();
}

// Free slots at the end leave the list, so that loads and undo steps do not grow it.
void TImageVect::dropFreeTail() {
  while (!fPictures.empty() && !fPictures.back().Bitmap) fPictures.pop_back();
}

void TImageVect::SetObjBitmap(int hobj, const TIEBitmap& bitmap) {
  TIEVObject& o = object(hobj);
  releasePicture(o.BitmapIdx);
  auto free = std::find_if(fPictures.begin(), fPictures.end(), [](const PictureSlot& s) { return !s.Bitmap; });
  if (free == fPictures.end()) free = fPictures.insert(free, PictureSlot{});
  *free = PictureSlot{std::make_shared<TIEBitmap>(bitmap), 1};
  o.BitmapIdx = int(free - fPictures.begin());
  changed(hobj);
}

const TIEBitmap* TImageVect::ObjBitmap(int hobj) const {
  const int idx = object(hobj).BitmapIdx;
  return idx >= 0 && size_t(idx) < fPictures.size() ? fPictures[size_t(idx)].Bitmap.get() : nullptr;
}

// --- objects blocks -------------------------------------------------------------------------

void TImageVect::clearObjects() {
  endTextEditing();  // the editor works on the buffers of an object about to go
  for (const auto& o : fObjHeap)
    if (o) releasePicture(o->BitmapIdx);
  fObjHeap.clear();
  fObj.clear();
  fSelObj.clear();
}

bool TImageVect::SaveToStreamIEV(TIEStream& Stream, int hobj) {
  std::vector<const TIEVObject*> objects;
  for (int h : hobj == kAllObjects ? fObj : std::vector<int>{requireLive(hobj)})
    objects.push_back(fObjHeap[size_t(h)].get());
  return writeIevBlock(Stream, fScaleFactor, objects, [this](int idx) -> TIEBitmap* {
    return size_t(idx) < fPictures.size() ? fPictures[size_t(idx)].Bitmap.get() : nullptr;
  });
}

// Puts a block that was read whole onto the view. Its objects go on top with new handles;
// every picture slot they name gets as many references as they make (the counts stored in the
// file are not trusted), and slots none of them names are not kept.
void TImageVect::commitBlock(IevBlock block, bool append) {
  if (!append) clearObjects();
  fScaleFactor = block.ScaleFactor;
  const int base = int(fPictures.size());
  for (auto& picture : block.Pictures) fPictures.push_back(PictureSlot{std::move(picture), 0});
  for (TIEVObject& o : block.Objects) {
    if (o.BitmapIdx >= 0) {
      o.BitmapIdx += base;
      ++fPictures[size_t(o.BitmapIdx)].RefCount;
    }
    addObject(std::move(o));
  }
  for (size_t i = size_t(base); i < fPictures.size(); ++i)
    if (fPictures[i].RefCount == 0) fPictures[i] = PictureSlot{};
  dropFreeTail();
  vectorialChanged();
  Update();
}

bool TImageVect::LoadFromStreamIEV(TIEStream& Stream, bool AppendObjects) {
  IevBlock block;
  std::string why;
  if (!readIevBlock(Stream, block, why)) return false;
  commitBlock(std::move(block), AppendObjects);
  return true;
}

bool TImageVect::SaveToFileIEV(const std::filesystem::path& FileName, int hobj) {
  SafeFileWriter writer(FileName);
  return SaveToStreamIEV(writer.Stream(), hobj) && writer.Commit();
}

bool TImageVect::LoadFromFileIEV(const std::filesystem::path& FileName, bool AppendObjects) {
  TIEFileStream stream(FileName, TIEFileStream::Mode::Read);
  if (!LoadFromStreamIEV(stream, AppendObjects)) return false;
  IO().Params().FileName = FileName;
  IO().Params().FileType = ioIEV;
  return true;
}

// --- layers and objects ---------------------------------------------------------------------

bool TImageVect::SaveToStreamAll(TIEStream& Stream, int imageCompression) {
  TIEMemoryStream png;
  TImageIO io(IEBitmap());
  io.Params().PNG_Compression =
      imageCompression < 0 ? io.Params().PNG_Compression : std::min(imageCompression, kMaxPngLevel);
  if (!io.SaveToStream(png, ioPNG)) return false;
  const int64_t start = Stream.Position();
  bool ok = true;
  writeInt(Stream, 0, ok);  // where the objects start, filled in below
  writeInt(Stream, kLayersVersion, ok);
  writeInt(Stream, 1, ok);
  writeInt(Stream, int32_t(png.Data().size()), ok);
  ok = ok && Stream.WriteAll(png.Data().data(), png.Data().size());
  const int64_t objects = Stream.Position();
  ok = ok && objects <= INT32_MAX && Stream.Seek(start);  // the position is an Integer
  writeInt(Stream, int32_t(objects), ok);
  return ok && Stream.Seek(objects) && SaveToStreamIEV(Stream, kAllObjects);
}

bool TImageVect::readLayer(TIEStream& stream, TIEBitmap& layer, std::string& why) {
  StreamReader in(stream);
  const int32_t version = in.i32le(), count = in.i32le(), length = in.i32le();
  if (!in.ok() || version != kLayersVersion || count != 1) return why = "the layers block is damaged", false;
  if (length < 0 || length > in.remaining()) return why = "the layer is cut short", false;
  std::vector<uint8_t> png(size_t(length), 0);
  in.read(png.data(), png.size());
  TIEMemoryStream view = TIEMemoryStream::View(png);
  TImageIO io(&layer);
  if (!in.ok() || !io.LoadFromStream(view, ioPNG)) return why = "the layer's image is damaged", false;
  return true;
}

bool TImageVect::LoadFromStreamAll(TIEStream& Stream) {
  StreamReader in(Stream);
  const int32_t objectsAt = in.i32le();
  TIEBitmap layer;
  std::string why;
  if (!in.ok() || !readLayer(Stream, layer, why)) return false;
  if (objectsAt < Stream.Position() || objectsAt > Stream.Size() || !Stream.Seek(objectsAt)) return false;
  IevBlock block;
  if (!readIevBlock(Stream, block, why)) return false;
  IEBitmap()->Swap(layer);
  commitBlock(std::move(block), false);
  return true;
}

bool TImageVect::SaveToFileAll(const std::filesystem::path& FileName, int imageCompression) {
  SafeFileWriter writer(FileName);
  return SaveToStreamAll(writer.Stream(), imageCompression) && writer.Commit();
}

bool TImageVect::LoadFromFileAll(const std::filesystem::path& FileName) {
  TIEFileStream stream(FileName, TIEFileStream::Mode::Read);
  if (!LoadFromStreamAll(stream)) return false;
  IO().Params().FileName = FileName;
  IO().Params().FileType = ioALL;
  return true;
}

// --- undo -----------------------------------------------------------------------------------

void TImageVect::saveObjectUndo() {
  if (ObjAutoUndo) Proc().SaveUndo(ieuObject, true);
}

std::vector<uint8_t> TImageVect::WriteUndoState(TIEUndoSource source) {
  if (source != ieuObject && source != ieuObjectsAndLayers) return TImageView::WriteUndoState(source);
  TIEMemoryStream state;
  const bool ok = source == ieuObject ? SaveToStreamIEV(state) : SaveToStreamAll(state);
  if (!ok) throw EIEException("The objects could not be saved for undo");
  return state.TakeData();
}

void TImageVect::ReadUndoState(TIEUndoSource source, const std::vector<uint8_t>& data) {
  if (source != ieuObject && source != ieuObjectsAndLayers) return TImageView::ReadUndoState(source, data);
  TIEMemoryStream state = TIEMemoryStream::View(data);
  const bool ok = source == ieuObject ? LoadFromStreamIEV(state, false) : LoadFromStreamAll(state);
  if (!ok) throw EIEException("The saved objects could not be read back");
}

// --- the I/O engine -------------------------------------------------------------------------

// A vector-objects file puts its objects on a white canvas whose alpha is 0 everywhere, just
// large enough to hold the objects up to their last row and column; a layers-and-objects
// file brings its own image. Nothing changes unless the whole file read.
void TImageVect::loadObjectFile(TIEStream& stream, int fileType, TIOParams& params, TProgressRec& progress) {
  if (fileType == ioALL) {
    if (!LoadFromStreamAll(stream)) return progress.fail("the layers and objects file is damaged");
  } else {
    IevBlock block;
    std::string why;
    if (!readIevBlock(stream, block, why)) return progress.fail(why);
    const TRect e = extentsOf(block.Objects, [](const TIEVObject& o) -> const TIEVObject& { return o; });
    const int64_t w = std::max<int64_t>(1, int64_t(e.Right) + 1), h = std::max<int64_t>(1, int64_t(e.Bottom) + 1);
    TIEBitmap canvas;
    if (!withinPixelBudget(w, h) || !canvas.Allocate(int(w), int(h), TColor(0xFFFFFF), 0))
      return progress.failOverLimit(w, h);
    IEBitmap()->Swap(canvas);
    commitBlock(std::move(block), false);
  }
  params.Width = params.OriginalWidth = IEBitmap()->Width();
  params.Height = params.OriginalHeight = IEBitmap()->Height();
  params.SetImageCount(1);
}

void TImageVect::AttachIO(TImageIO& io) {
  io.AttachedView.LoadObjects = [this](TIEStream& stream, int fileType, TIOParams& params, TProgressRec& progress) {
    loadObjectFile(stream, fileType, params, progress);
  };
  io.AttachedView.SaveObjects = [this](TIEStream& stream, int fileType) {
    return fileType == ioALL ? SaveToStreamAll(stream) : SaveToStreamIEV(stream, kAllObjects);
  };
}

namespace {

// Without a view of its own, the engine gets the image the file makes with its objects drawn
// into it, made in a temporary view (a widget: only in the main thread of a QApplication).
void readObjectFile(int fileType, TIEStream& stream, TIEBitmap& bitmap, TIOParams& params, TProgressRec& progress,
                    bool preview) {
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  if (!app || QThread::currentThread() != app->thread())
    return progress.fail("vector objects are drawn only by the desktop program's main thread");
  TImageVect view;
  view.IO().AttachedView.LoadObjects(stream, fileType, params, progress);
  if (progress.aborted() || preview) return;
  view.CopyObjectsToBack(true, true);
  bitmap.AssignEx(*view.IEBitmap(), false);
}

}  // namespace

void installObjectFileImport() {
  for (int code : {ioIEV, ioALL})
    if (auto* row = IEFileFormats().byCode(code))
      row->ReadFunction = [code](TIEStream& stream, TIEBitmap& bitmap, TIOParams& params, TProgressRec& progress,
                                 bool preview) { readObjectFile(code, stream, bitmap, params, progress, preview); };
}

}  // namespace vm
