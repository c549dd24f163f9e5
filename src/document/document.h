// A document: one file's image as the user works on it. It owns the pixels with the file's
// parameters (which page is shown, how many there are, whether they animate), the history of
// edits, the layer of annotation objects drawn on it, and whether any of these changed since
// the file was read or saved. Views show a document and never own its state, so that what is
// done to one image stays with it while others are shown. Documents live on the UI thread;
// decoding happens apart (decode_job.h) and a finished decode is adopted whole.
#pragma once

#include <QString>
#include <memory>

#include "document/document_layer.h"
#include "image/bitmap.h"
#include "io/image_io.h"
#include "proc/image_proc.h"

namespace vm {

struct DecodeResult;

class Document {
 public:
  // A document of no file holding an empty image.
  Document();
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;
  ~Document();

  // The file the image came from; empty for an image of no file.
  const QString& Path() const { return fPath; }

  TIEBitmap& Bitmap() { return fBitmap; }
  const TIEBitmap& Bitmap() const { return fBitmap; }
  // The I/O engine of the image; its Params describe the file as it was read.
  TImageIO& IO() { return fIO; }
  const TIOParams& Params() const { return fIO.Params(); }
  // The processing engine that edits the image and keeps its undo and redo history.
  TImageProc& Proc() { return fProc; }

  // The page (or frame) shown, from 0, and how many the file has (at least 1 once read).
  int PageIndex() const;
  int PageCount() const;
  // Whether the file's images are the frames of one animation rather than pages.
  bool Animates() const;
  // Whether the file has pages to step through.
  bool HasPages() const { return PageCount() > 1 && !Animates(); }

  // Changed since it was read or saved: the pixels, or the annotation layer.
  bool IsModified() const { return fModified; }
  void SetModified(bool v) { fModified = v; }

  DocumentLayer* Layer() const { return fLayer.get(); }
  void SetLayer(std::unique_ptr<DocumentLayer> layer) { fLayer = std::move(layer); }

  // Makes a decode that worked the document's image: its pixels (exchanged, not copied), its
  // parameters and, for files of annotation objects, its layer; the history is emptied and
  // the document is unmodified. The engine raises its load events as after a read.
  void Adopt(const QString& path, DecodeResult& decoded);

 private:
  QString fPath;
  TIEBitmap fBitmap;
  TImageIO fIO{&fBitmap};
  TImageProc fProc{&fBitmap, true};
  std::unique_ptr<DocumentLayer> fLayer;
  bool fModified = false;
};

}  // namespace vm
