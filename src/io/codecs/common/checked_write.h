// Writes for codecs that stop at the first short write: the failure becomes the save's message.
#pragma once

#include <cstddef>

#include "io/codec.h"
#include "io/stream.h"

namespace vm {

inline bool writeOrFail(TIEStream& stream, TProgressRec& progress, const void* data, size_t n, const char* why) {
  if (stream.WriteAll(data, n)) return true;
  progress.fail(why);
  return false;
}

}  // namespace vm
