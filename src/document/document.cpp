/*
 * Answers the page questions from the I/O engine's Params, and hands a finished decode's path,
 * layer, pixels and parameters to the document's own engines.
 */
#include "document/document.h"

#include <algorithm>

#include "document/decode_job.h"
#include "io/format_registry.h"

namespace vm {

Document::Document() { fBitmap.Allocate(1, 1, ie24RGB); }

Document::~Document() = default;

// A negative ImageIndex gives page 0 and an ImageCount below 1 gives one page, so an unread
// document still reports page 0 of 1.
int Document::PageIndex() const { return std::max(0, Params().ImageIndex()); }

int Document::PageCount() const { return std::max(1, Params().ImageCount()); }

bool Document::Animates() const {
  const TIEFileFormatInfo* row = IEFileFormats().byCode(Params().FileType);
  return row && row->AnimatedImages && Params().ImageCount() > 1;
}

void Document::Adopt(const QString& path, DecodeResult& decoded) {
  fPath = path;
  fProc.ClearAllUndo();
  fProc.ClearAllRedo();
  fLayer = std::move(decoded.layer);
  fIO.LoadFromDecoded(*decoded.bitmap, decoded.params);
  fModified = false;
}

}  // namespace vm
