// Fuzz target of the SVG renderer, with the raster bounded small so that the renderer's own
// checks fire before memory runs out.
#include "fuzz_harness.h"
#include "io/codecs/svg/svg_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool installed = [] {
    vm::installSvgImport();
    vm::IEGlobalSettings().MaxImageEMFSize = 512;
    return true;
  }();
  (void)installed;
  return vm::fuzzLoad(data, size, vm::ioSVG);
}
