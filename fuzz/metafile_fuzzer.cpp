// Fuzz target of the metafile player: every input goes through the WMF and the EMF reader
// (the header decides which records are played), with the raster bounded small so that the
// player's own checks fire before memory runs out.
#include "fuzz_harness.h"
#include "io/codecs/metafile/metafile_import.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool installed = [] {
    vm::installMetafileImport();
    vm::IEGlobalSettings().MaxImageEMFSize = 512;
    return true;
  }();
  (void)installed;
  return vm::fuzzLoad(data, size, size > 0 && data[0] == 1 ? vm::ioEMF : vm::ioWMF);
}
