// WMF, EMF and SVG for vuemark-cli without Qt on every run: their renderers draw with Qt,
// whose libraries take longer to load than most conversions take, so each lives in a module
// that is loaded the first time a file of its kind is read.
#pragma once

namespace vm::cli {

// Gives the registry's WMF, EMF and SVG rows readers that load the renderer's module, found
// next to the executable, on first use. A module that cannot be loaded fails the read with
// the reason.
void installLazyDrawingReaders();

}  // namespace vm::cli
