// Importing WMF and EMF drawings as images: the rendering with the
// transparency key colour (or the drawing's own alpha for EMF+), and the connection to the
// engine. The engine itself knows no metafile player: executables call
// installMetafileImport() once, which gives TImageIO::ImportMetafile and the registry rows
// ioWMF and ioEMF their renderer.
#pragma once

#include <cstdint>

#include "image/pixel_format.h"
#include "io/codec.h"
#include "io/codecs/drawing/raster_size.h"

namespace vm {

class TIEMetafile;

// The transparency key colour: areas the drawing leaves in it become transparent.
inline constexpr TRGB kMetafileKeyColor{253, 254, 255};

// Renders the metafile at the stream's position into Bitmap (ie24RGB; with WithAlpha the
// untouched areas transparent in its alpha plane, their colour the background) and describes
// it in Params. Fails through Progress when the data hold no drawing. With Preview only the
// parameters are filled.
void renderMetafile(TIEStream& Stream, int Width, int Height, bool WithAlpha, TColor Background, TIEBitmap& Bitmap,
                    TIOParams& Params, TProgressRec& Progress, bool Preview = false);

// What the registry's WMF and EMF rows read with: the drawing at its own size, transparent
// where it draws nothing, over white.
void readMetafile(TIEStream& Stream, TIEBitmap& Bitmap, TIOParams& Params, TProgressRec& Progress, bool Preview);

// Makes the player available to the engine (idempotent). The first rendering creates an
// offscreen QGuiApplication when the program has none, since text needs the font database.
void installMetafileImport();

}  // namespace vm
