// Owning pointers to the objects of C codec libraries, freed by the library's own function:
//   LibraryPtr<avifDecoder, avifDecoderDestroy> decoder(avifDecoderCreate());
#pragma once

#include <memory>

namespace vm {

template <auto Free>
struct FreeWith {
  template <typename T>
  void operator()(T* object) const {
    Free(object);
  }
};

template <typename T, auto Free>
using LibraryPtr = std::unique_ptr<T, FreeWith<Free>>;

}  // namespace vm
