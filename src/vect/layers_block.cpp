/*
 * Reads and writes the layers-and-objects form around one PNG layer. Writing encodes the image to
 * PNG in memory, writes a zero placeholder for the objects' offset followed by the layer header
 * and the PNG, then seeks back to fill in the offset before writing the objects block there.
 * Reading checks the header, decodes the PNG into a local bitmap, seeks to the stated offset and
 * reads the objects block; the caller's image is swapped in only when both succeed.
 */
#include "vect/layers_block.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "io/file_types.h"
#include "io/image_io.h"
#include "io/stream_reader.h"
#include "vect/iev_block.h"

namespace vm {
namespace {

constexpr int32_t kLayersVersion = 1;
constexpr int kMaxPngLevel = 9;

void writeInt(TIEStream& stream, int32_t v, bool& ok) {
  // Little-endian; once ok is false, later writes are skipped.
  const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
  ok = ok && stream.WriteAll(b, 4);
}

bool readLayer(TIEStream& stream, TIEBitmap& layer, std::string& why) {
  StreamReader in(stream);
  const int32_t version = in.i32le(), count = in.i32le(), length = in.i32le();
  if (!in.ok() || version != kLayersVersion || count != 1) return why = "the layers block is damaged", false;
  // The length is checked against the bytes left before anything is allocated.
  if (length < 0 || length > in.remaining()) return why = "the layer is cut short", false;
  std::vector<uint8_t> png(size_t(length), 0);
  in.read(png.data(), png.size());
  TIEMemoryStream view = TIEMemoryStream::View(png);
  TImageIO io(&layer);
  if (!in.ok() || !io.LoadFromStream(view, ioPNG)) return why = "the layer's image is damaged", false;
  return true;
}

}  // namespace

bool readLayersBlock(TIEStream& stream, TIEBitmap& image, IevBlock& block, std::string& why) {
  StreamReader in(stream);
  const int32_t objectsAt = in.i32le();
  TIEBitmap layer;
  if (!in.ok()) return why = "the layers block is cut short", false;
  if (!readLayer(stream, layer, why)) return false;
  // The offset must lie at or after the end of the layer and within the stream.
  if (objectsAt < stream.Position() || objectsAt > stream.Size() || !stream.Seek(objectsAt))
    return why = "the objects block is not where the file says", false;
  if (!readIevBlock(stream, block, why)) return false;
  image.Swap(layer);
  return true;
}

bool writeLayersBlock(TIEStream& stream, TIEBitmap& image, int imageCompression,
                      const std::function<bool(TIEStream&)>& writeObjects) {
  TIEMemoryStream png;
  TImageIO io(&image);  // a save reads the bitmap and leaves it as it is
  // -1 keeps the default level, and anything above 9 is clamped to 9.
  io.Params().PNG_Compression =
      imageCompression < 0 ? io.Params().PNG_Compression : std::min(imageCompression, kMaxPngLevel);
  if (!io.SaveToStream(png, ioPNG)) return false;
  const int64_t start = stream.Position();
  bool ok = true;
  writeInt(stream, 0, ok);  // where the objects start, filled in below
  writeInt(stream, kLayersVersion, ok);
  writeInt(stream, 1, ok);
  writeInt(stream, int32_t(png.Data().size()), ok);
  ok = ok && stream.WriteAll(png.Data().data(), png.Data().size());
  const int64_t objects = stream.Position();
  // An offset beyond INT32_MAX fails because it is stored in 32 bits.
  ok = ok && objects <= INT32_MAX && stream.Seek(start);  // the position is an Integer
  writeInt(stream, int32_t(objects), ok);
  return ok && stream.Seek(objects) && writeObjects(stream);
}

}  // namespace vm
