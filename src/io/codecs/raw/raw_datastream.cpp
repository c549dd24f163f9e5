#include "io/codecs/raw/raw_datastream.h"

#include <cstdio>
#include <limits>

namespace vm {

int RawDatastream::read(void* buffer, size_t size, size_t count) {
  if (size == 0 || count > std::numeric_limits<size_t>::max() / size) return 0;
  return int(stream_.Read(buffer, size * count) / size);
}

int RawDatastream::seek(INT64 offset, int whence) {
  int64_t base = 0;
  switch (whence) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = tell(); break;
    case SEEK_END: base = size(); break;
    default: return -1;
  }
  // Out-of-range offsets end at the data's ends, as LibRaw's own streams do.
  if (offset < -base) offset = -base;
  int64_t target = base + offset;
  if (target > size()) target = size();
  return stream_.Seek(start_ + target) ? 0 : -1;
}

char* RawDatastream::gets(char* line, int capacity) {
  if (capacity <= 0) return nullptr;
  int n = 0;
  while (n < capacity - 1) {
    const int c = stream_.ReadByte();
    if (c < 0) break;
    line[n++] = char(c);
    if (c == '\n') break;
  }
  line[n] = '\0';
  return n > 0 ? line : nullptr;
}

// One number or word as sscanf reads it from the next few bytes; the stream moves past it.
int RawDatastream::scanf_one(const char* format, void* value) {
  char text[32] = {};
  const int64_t at = tell();
  const size_t got = stream_.Read(text, sizeof text - 1);
  const int converted = got > 0 ? std::sscanf(text, format, value) : 0;
  size_t used = 0;
  while (used < got && (text[used] == ' ' || text[used] == '\t' || text[used] == '\n' || text[used] == '\r')) ++used;
  while (used < got && text[used] != ' ' && text[used] != '\t' && text[used] != '\n' && text[used] != '\r' && text[used] != 0)
    ++used;
  stream_.Seek(start_ + at + int64_t(used));
  return converted;
}

}  // namespace vm
