// The annotation layer's pictures, its object files (objects blocks, layers and objects), its
// undo states, and the I/O engine's load and save paths for those files.
#include <QApplication>
#include <QThread>
#include <cstdint>

#include "document/decode_job.h"
#include "image/exception.h"
#include "io/file_types.h"
#include "io/format_registry.h"
#include "io/safe_file_writer.h"
#include "vect/annotation_objects.h"
#include "vect/iev_block.h"
#include "vect/image_vect.h"
#include "vect/layers_block.h"

namespace vm {

// --- pictures -------------------------------------------------------------------------------

void TImageVect::SetObjBitmap(int hobj, const TIEBitmap& bitmap) {
  TIEVObject& o = object(hobj);
  AnnotationObjects& store = objs();
  store.releasePicture(o.BitmapIdx);
  o.BitmapIdx = store.holdPicture(std::make_shared<TIEBitmap>(bitmap));
  changed(hobj);
}

const TIEBitmap* TImageVect::ObjBitmap(int hobj) const {
  const int idx = object(hobj).BitmapIdx;
  const auto& pictures = objs().Pictures;
  return idx >= 0 && size_t(idx) < pictures.size() ? pictures[size_t(idx)].Bitmap.get() : nullptr;
}

// --- objects blocks -------------------------------------------------------------------------

void TImageVect::clearObjects() {
  endTextEditing();  // the editor works on the buffers of an object about to go
  objs().clear();
}

bool TImageVect::SaveToStreamIEV(TIEStream& Stream, int hobj) {
  const AnnotationObjects& store = objs();
  std::vector<const TIEVObject*> objects;
  for (int h : hobj == kAllObjects ? store.Order : std::vector<int>{requireLive(hobj)})
    objects.push_back(store.Heap[size_t(h)].get());
  return writeIevBlock(Stream, store.ScaleFactor, objects, [&store](int idx) -> TIEBitmap* {
    return size_t(idx) < store.Pictures.size() ? store.Pictures[size_t(idx)].Bitmap.get() : nullptr;
  });
}

// Puts a block that was read whole onto the shown image.
void TImageVect::commitBlock(IevBlock block, bool append) {
  if (!append) endTextEditing();
  objs().commit(std::move(block), append);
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
  return writeLayersBlock(Stream, *IEBitmap(), imageCompression,
                          [this](TIEStream& stream) { return SaveToStreamIEV(stream, kAllObjects); });
}

bool TImageVect::LoadFromStreamAll(TIEStream& Stream) {
  TIEBitmap layer;
  IevBlock block;
  std::string why;
  if (!readLayersBlock(Stream, layer, block, why)) return false;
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

// Both sources keep the objects; the processing engine keeps the image of ieuObjectsAndLayers
// itself, beside them.
std::vector<uint8_t> TImageVect::WriteUndoState(TIEUndoSource source) {
  if (source != ieuObject && source != ieuObjectsAndLayers) return TImageView::WriteUndoState(source);
  TIEMemoryStream state;
  if (!SaveToStreamIEV(state)) throw EIEException("The objects could not be saved for undo");
  return state.TakeData();
}

void TImageVect::ReadUndoState(TIEUndoSource source, const std::vector<uint8_t>& data) {
  if (source != ieuObject && source != ieuObjectsAndLayers) return TImageView::ReadUndoState(source, data);
  TIEMemoryStream state = TIEMemoryStream::View(data);
  if (!LoadFromStreamIEV(state, false)) throw EIEException("The saved objects could not be read back");
}

// --- the I/O engine -------------------------------------------------------------------------

// A file of objects read onto the shown image, its objects editable; nothing changes unless
// the whole file read.
void TImageVect::loadObjectFile(TIEStream& stream, int fileType, TIOParams& params, TProgressRec& progress) {
  TIEBitmap image;
  std::unique_ptr<AnnotationObjects> objects;
  std::string why;
  if (!readAnnotationFile(stream, fileType, image, params, objects, why)) return progress.fail(why);
  endTextEditing();
  IEBitmap()->Swap(image);
  moveTemplatePicture(objs(), *objects);
  document()->SetLayer(std::move(objects));
  vectorialChanged();
  Update();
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
  // A document opened from such a file keeps its objects editable.
  setLayerFileReader([](TIEStream& stream, int fileType, TIEBitmap& bitmap, TIOParams& params,
                        std::unique_ptr<DocumentLayer>& layer, std::string& why) {
    std::unique_ptr<AnnotationObjects> objects;
    if (!readAnnotationFile(stream, fileType, bitmap, params, objects, why)) return false;
    layer = std::move(objects);
    return true;
  });
}

}  // namespace vm
