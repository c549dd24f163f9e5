// TIEVectAnnot: the engine's own annotation block (vector objects or view layers) as an image
// file carries it (a JPEG APP1 marker, a TIFF tag). Readers keep the bytes; the annotation
// layer decodes them.
#pragma once

#include "io/metadata/raw_block.h"

namespace vm {

class TIEVectAnnot : public TIERawBlock {};

}  // namespace vm
