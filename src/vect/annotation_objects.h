// The annotation objects of one image, which its document keeps while other images are shown:
// the records on a heap addressed by stable integer handles, the drawing order, the selection,
// and the picture list that picture objects and memos name by BitmapIdx. The annotation view
// (TImageVect) edits the objects of the document it shows; a file of objects is read into a
// fresh store on any thread (readAnnotationFile).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "document/document_layer.h"
#include "image/bitmap.h"
#include "vect/vobject.h"

namespace vm {

struct IevBlock;
class TIOParams;
class TIEStream;

class AnnotationObjects : public DocumentLayer {
 public:
  struct PictureSlot {
    std::shared_ptr<TIEBitmap> Bitmap;  // null: a free slot
    int RefCount = 0;                   // objects (and the template) holding the slot
  };

  std::vector<std::unique_ptr<TIEVObject>> Heap;  // by handle; null: a removed slot
  std::vector<int> Order;                         // drawing order, bottom first
  std::vector<int> Selection;                     // selection order
  std::vector<PictureSlot> Pictures;
  double ScaleFactor = 1.0;

  bool IsEmpty() const override { return Order.empty(); }

  // Puts an object on top; returns its handle.
  int add(TIEVObject o);
  // Puts a picture in a free slot (or a new one) with one reference; returns the slot.
  int holdPicture(std::shared_ptr<TIEBitmap> picture);
  // Gives back one reference to a picture slot; the slot is freed with its last one.
  void releasePicture(int idx);
  // Removes every object and the pictures they held.
  void clear();
  // Puts a block that was read whole on top (or in place of the objects). Its objects get new
  // handles; every picture slot they name gets as many references as they make (the counts
  // stored in the file are not trusted), and slots none of them names are not kept.
  void commit(IevBlock block, bool append);

 private:
  // Free slots at the end leave the list, so that loads and undo steps do not grow it.
  void dropFreeTail();
};

// Reads a vector-objects file (ioIEV: the objects on a white canvas, transparent everywhere,
// just large enough to hold them) or a layers-and-objects file (ioALL: its own image) into a
// bitmap and a store of editable objects. Needs no widget: it runs on any thread. False, with
// `why`, when the file is damaged or its canvas is over the pixel budget.
bool readAnnotationFile(TIEStream& stream, int fileType, TIEBitmap& bitmap, TIOParams& params,
                        std::unique_ptr<AnnotationObjects>& objects, std::string& why);

}  // namespace vm
