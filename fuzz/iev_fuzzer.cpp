// Fuzz target of the annotation layer's object-file reader. An input that starts with "IEV" is
// a whole block; any other input is the inflated body of a block with no pictures, whose
// version is the first byte folded into the versions read (a mutated compressed body would
// mostly stop at its checksum, before the records). Every block the reader accepts is written
// back and must read again. Pictures are held to a small pixel budget. The layer is a widget
// library: one offscreen QApplication and one view serve every input.
#include <zlib.h>

#include <QApplication>
#include <cstring>
#include <vector>

#include "image/global_settings.h"
#include "vect/image_vect.h"

namespace {

std::vector<uint8_t> blockAround(const uint8_t* data, size_t size) {
  const uint8_t version = uint8_t(49 + data[0] % 39);
  std::vector<uint8_t> block = {'I', 'E', 'V', version, 0, 0, 0, 0};
  const double scale = 1.0;
  block.resize(version == 49 ? 12 : 16);
  if (version == 49) {
    block[8] = 1;
  } else {
    std::memcpy(&block[8], &scale, 8);
  }
  block.insert(block.end(), 4, 0);  // no pictures
  uLongf packed = compressBound(uLong(size - 1));
  const size_t at = block.size();
  block.resize(at + packed);
  compress(&block[at], &packed, data + 1, uLong(size - 1));
  block.resize(at + packed);
  return block;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static vm::TImageVect* view = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    vm::IEGlobalSettings().MaxImagePixels = int64_t(1) << 22;
    static int argc = 1;
    static char name[] = "fuzz_iev";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
    return new vm::TImageVect;
  }();
  if (size == 0) return 0;
  const bool whole = size >= 3 && std::memcmp(data, "IEV", 3) == 0;
  const std::vector<uint8_t> block = whole ? std::vector<uint8_t>(data, data + size) : blockAround(data, size);
  vm::TIEMemoryStream in = vm::TIEMemoryStream::View(block);
  if (!view->LoadFromStreamIEV(in, false)) return 0;
  vm::TIEMemoryStream out;
  if (!view->SaveToStreamIEV(out)) __builtin_trap();
  vm::TIEMemoryStream again = vm::TIEMemoryStream::View(out.Data());
  if (!view->LoadFromStreamIEV(again, false)) __builtin_trap();
  return 0;
}
