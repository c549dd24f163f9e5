// The SVG renderer as a module of its own, which vuemark-cli loads the first time it meets an
// SVG file (see lazy_drawings.cpp); like the metafile module, its calls into the engine
// resolve against the executable.
#include "io/codecs/svg/svg_format.h"

extern "C" __attribute__((visibility("default"))) auto vuemark_svg_reader() -> decltype(&vm::readSvg) { return &vm::readSvg; }
