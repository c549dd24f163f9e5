// SVG drawings rendered through Qt SVG. The engine itself has no SVG renderer: programs that
// open SVG files link vm_svg and call installSvgImport() once, which gives the registry's
// ioSVG row its reader.
#pragma once

#include "io/codec.h"

namespace vm {

// Renders the drawing at the size SVG_Width and SVG_Height ask for (the raster size rule of
// drawings: -1 follows the other side, both -1 give the drawing's own size), the longer side
// bounded by MaxImageEMFSize and the whole by the pixel budget. Areas it leaves empty are
// transparent in the alpha plane, white beneath. OriginalWidth and OriginalHeight give the
// drawing's own size, so that a viewer can render it again sharply at another zoom.
void readSvg(TIEStream& Stream, TIEBitmap& Bitmap, TIOParams& IOParams, TProgressRec& Progress, bool Preview);

// Makes the renderer available to the engine (idempotent).
void installSvgImport();

}  // namespace vm
