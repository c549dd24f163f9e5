// The engine's stream as LibRaw's input: LibRaw reads the headers, the preview and the sensor
// data where it needs them, so identifying a file or showing its preview reads a small part
// of it instead of the whole file.
#pragma once

#include <libraw/libraw_datastream.h>

#include "io/stream.h"

namespace vm {

class RawDatastream : public LibRaw_abstract_datastream {
 public:
  // The data from the stream's position to its end.
  explicit RawDatastream(TIEStream& stream) : stream_(stream), start_(stream.Position()) {}

  int valid() override { return 1; }
  int read(void* buffer, size_t size, size_t count) override;
  int seek(INT64 offset, int whence) override;
  INT64 tell() override { return stream_.Position() - start_; }
  INT64 size() override { return stream_.Size() - start_; }
  int get_char() override { return stream_.ReadByte(); }
  char* gets(char* line, int capacity) override;
  int scanf_one(const char* format, void* value) override;
  int eof() override { return stream_.Position() >= stream_.Size(); }
  void* make_jas_stream() override { return nullptr; }

 private:
  TIEStream& stream_;
  int64_t start_;
};

}  // namespace vm
