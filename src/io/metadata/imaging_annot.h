// TIEImagingAnnot: the Wang imaging annotations of a TIFF page (tag 32932), which document
// imaging software draws over scanned pages. The engine does not draw them: it keeps their
// bytes and writes them back with the page.
#pragma once

#include "io/metadata/raw_block.h"

namespace vm {

class TIEImagingAnnot : public TIERawBlock {};

}  // namespace vm
