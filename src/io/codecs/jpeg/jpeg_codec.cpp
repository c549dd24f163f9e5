// The JPEG codec as the engine's load and save call it: the stream header the engine may put
// before JPEG data, the choice of reading options, and the markers prepared from the metadata
// before writing.
#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "io/codecs/jpeg/jpeg_format.h"
#include "io/codecs/jpeg/jpeg_markers.h"

namespace vm {
namespace {

constexpr int kStreamHeaderSize = 12;  // "JFIF", 0, three padding bytes, data length (LE 32)

// With a stream header, the JPEG data it announces (as far as the stream holds it), and the
// stream left after it; nothing without one.
std::optional<std::vector<uint8_t>> takeHeaderedData(TIEStream& stream) {
  const int64_t start = stream.Position();
  uint8_t head[kStreamHeaderSize];
  if (stream.Read(head, sizeof head) != sizeof head || std::memcmp(head, "JFIF", 5) != 0) {
    stream.Seek(start);
    return std::nullopt;
  }
  const uint32_t announced = uint32_t(head[8]) | uint32_t(head[9]) << 8 | uint32_t(head[10]) << 16 | uint32_t(head[11]) << 24;
  std::vector<uint8_t> data(size_t(std::min<int64_t>(announced, std::max<int64_t>(stream.Remaining(), 0))));
  data.resize(stream.Read(data.data(), data.size()));
  stream.Seek(start + kStreamHeaderSize + int64_t(data.size()));
  return data;
}

}  // namespace

void JPEGReadFunction(TIEStream& Stream, TIEBitmap& Bitmap, TIOParams& IOParams, TProgressRec& Progress, bool Preview) {
  TJpegReadOptions options;
  options.NativePixelFormat = IOParams.NativePixelFormat;
  options.HeaderOnly = Preview;
  if (auto data = takeHeaderedData(Stream)) {
    TIEMemoryStream inner = TIEMemoryStream::View(*data);
    JPEGReadStream(inner, Bitmap, IOParams, Progress, options);
    return;
  }
  JPEGReadStream(Stream, Bitmap, IOParams, Progress, options);
}

void JPEGWriteFunction(TIEStream& Stream, const TIEBitmap& Bitmap, TIOParams& IOParams, TProgressRec& Progress) {
  prepareMarkersForSave(IOParams);
  JPEGWriteStream(Stream, Bitmap, IOParams, Progress);
}

}  // namespace vm
