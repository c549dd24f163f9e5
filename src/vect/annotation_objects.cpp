/*
 * Keeps the objects of one image with the picture slots they name by reference count, and loads
 * object files into a fresh store. add appends to the heap and the drawing order; holdPicture and
 * releasePicture count slot references and trim free slots at the end; commit shifts each object's
 * BitmapIdx past the existing slots and counts the references itself.
 */
#include "vect/annotation_objects.h"

#include <algorithm>

#include "image/checked_size.h"
#include "io/file_types.h"
#include "io/io_params.h"
#include "vect/iev_block.h"
#include "vect/layers_block.h"

namespace vm {

int AnnotationObjects::add(TIEVObject o) {
  const int h = int(Heap.size());
  Heap.push_back(std::make_unique<TIEVObject>(std::move(o)));
  Order.push_back(h);
  return h;
}

int AnnotationObjects::holdPicture(std::shared_ptr<TIEBitmap> picture) {
  auto free = std::find_if(Pictures.begin(), Pictures.end(), [](const PictureSlot& s) { return !s.Bitmap; });
  if (free == Pictures.end()) free = Pictures.insert(free, PictureSlot{});
  *free = PictureSlot{std::move(picture), 1};
  return int(free - Pictures.begin());
}

void AnnotationObjects::releasePicture(int idx) {
  if (idx < 0 || size_t(idx) >= Pictures.size()) return;
  PictureSlot& slot = Pictures[size_t(idx)];
  // A slot whose count falls to zero or below is reset to empty, so holdPicture can reuse it.
  if (--slot.RefCount <= 0) slot = PictureSlot{};
  dropFreeTail();
}

void AnnotationObjects::dropFreeTail() {
  while (!Pictures.empty() && !Pictures.back().Bitmap) Pictures.pop_back();
}

void AnnotationObjects::clear() {
  for (const auto& o : Heap)
    if (o) releasePicture(o->BitmapIdx);
  Heap.clear();
  Order.clear();
  Selection.clear();
}

void AnnotationObjects::commit(IevBlock block, bool append) {
  if (!append) clear();
  ScaleFactor = block.ScaleFactor;
  // Example: with 2 slots already held and a block of 3 pictures, an object with BitmapIdx 1
  // becomes 3 and adds one reference to slot 3.
  const int base = int(Pictures.size());
  for (auto& picture : block.Pictures) Pictures.push_back(PictureSlot{std::move(picture), 0});
  for (TIEVObject& o : block.Objects) {
    if (o.BitmapIdx >= 0) {
      o.BitmapIdx += base;
      ++Pictures[size_t(o.BitmapIdx)].RefCount;
    }
    add(std::move(o));
  }
  // Only the slots just appended are checked: block pictures that no object named are freed, then
  // trimmed when at the end.
  for (size_t i = size_t(base); i < Pictures.size(); ++i)
    if (Pictures[i].RefCount == 0) Pictures[i] = PictureSlot{};
  dropFreeTail();
}

bool readAnnotationFile(TIEStream& stream, int fileType, TIEBitmap& bitmap, TIOParams& params,
                        std::unique_ptr<AnnotationObjects>& objects, std::string& why) {
  IevBlock block;
  TIEBitmap image;
  if (fileType == ioALL) {
    if (!readLayersBlock(stream, image, block, why)) return false;
  } else {
    if (!readIevBlock(stream, block, why)) return false;
    const TRect e = extentsOf(block.Objects, [](const TIEVObject& o) -> const TIEVObject& { return o; });
    // The canvas covers the extents inclusively, at least 1 x 1: Right 99 and Bottom 49 give 100 x
    // 50.
    const int64_t w = std::max<int64_t>(1, int64_t(e.Right) + 1), h = std::max<int64_t>(1, int64_t(e.Bottom) + 1);
    if (!withinPixelBudget(w, h) || !image.Allocate(int(w), int(h), TColor(0xFFFFFF), 0))
      return why = "image of " + std::to_string(w) + " x " + std::to_string(h) + " pixels is over the pixel limit", false;
  }
  objects = std::make_unique<AnnotationObjects>();
  objects->commit(std::move(block), false);
  bitmap.Swap(image);
  params.Width = params.OriginalWidth = bitmap.Width();
  params.Height = params.OriginalHeight = bitmap.Height();
  params.SetImageCount(1);
  return true;
}

}  // namespace vm
