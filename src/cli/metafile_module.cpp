// The WMF/EMF player as a module of its own, which vuemark-cli loads the first time it meets
// a metafile (see lazy_drawings.cpp). Its calls into the engine resolve against the
// executable, which carries the whole engine and exports it, so both share one format
// registry and one set of settings.
#include "io/codecs/metafile/metafile_import.h"

extern "C" __attribute__((visibility("default"))) auto vuemark_metafile_reader() -> decltype(&vm::readMetafile) {
  return &vm::readMetafile;
}
