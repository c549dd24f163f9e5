// WMF and EMF for vuemark-cli without Qt on every run: the player rasterises with Qt, whose
// libraries take longer to load than most conversions take, so it lives in a module that is
// loaded the first time a metafile is read.
#pragma once

namespace vm::cli {

// Gives the registry's WMF and EMF rows a reader that loads the player module, found next to
// the executable, on first use. A module that cannot be loaded fails the read with the reason.
void installLazyMetafileImport();

}  // namespace vm::cli
