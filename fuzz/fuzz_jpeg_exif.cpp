// The EXIF block of JPEG files on its own: any bytes after "Exif\0\0" are read as the block's
// TIFF structure (fields and thumbnail), and the fields are written back into a new block.
#include <cstring>
#include <vector>

#include "fuzz_harness.h"
#include "io/codecs/jpeg/jpeg_exif.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool limited = [] {
    vm::IEGlobalSettings().MaxImagePixels = int64_t(1) << 22;
    return true;
  }();
  (void)limited;
  std::vector<uint8_t> payload = {'E', 'x', 'i', 'f', 0, 0};
  payload.insert(payload.end(), data, data + size);
  vm::TIOParams params;
  if (vm::readExifBlock(payload, params)) vm::buildExifBlock(params);
  return 0;
}
