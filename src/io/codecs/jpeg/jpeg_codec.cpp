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

// Thumbnail mode: the EXIF thumbnail when the file has one; else, unless a reduction was
// asked for, the image reduced by the library to about 300 x 300. True when the read is done.
bool readThumbnail(TIEStream& stream, TIEBitmap& bitmap, TIOParams& params, TProgressRec& progress,
                   TJpegReadOptions options) {
  const int64_t start = stream.Position();
  params.EXIF_Bitmap.reset();
  options.HeaderOnly = true;
  JPEGReadStream(stream, bitmap, params, progress, options);
  if (progress.aborted()) return true;
  stream.Seek(start);
  if (params.EXIF_Bitmap) {
    bitmap.Assign(*params.EXIF_Bitmap);
    return true;
  }
  if (params.JPEG_Scale != ioJPEG_FULLSIZE) return false;
  const int width = params.Width, height = params.Height;
  params.JPEG_Scale = ioJPEG_AUTOCALC;
  params.Width = params.Height = 300;
  options.HeaderOnly = false;
  JPEGReadStream(stream, bitmap, params, progress, options);
  params.JPEG_Scale = ioJPEG_FULLSIZE;
  params.Width = width;
  params.Height = height;
  return true;
}

void readImage(TIEStream& stream, TIEBitmap& bitmap, TIOParams& params, TProgressRec& progress, bool preview) {
  TJpegReadOptions options;
  options.NativePixelFormat = params.NativePixelFormat;
  options.HeaderOnly = preview;
  const bool thumbnail = !preview && (params.JPEG_GetExifThumbnail || params.GetThumbnail);
  if (thumbnail && readThumbnail(stream, bitmap, params, progress, options)) return;
  JPEGReadStream(stream, bitmap, params, progress, options);
}

}  // namespace

void JPEGReadFunction(TIEStream& Stream, TIEBitmap& Bitmap, TIOParams& IOParams, TProgressRec& Progress, bool Preview) {
  if (auto data = takeHeaderedData(Stream)) {
    TIEMemoryStream inner = TIEMemoryStream::View(*data);
    return readImage(inner, Bitmap, IOParams, Progress, Preview);
  }
  readImage(Stream, Bitmap, IOParams, Progress, Preview);
}

void JPEGWriteFunction(TIEStream& Stream, const TIEBitmap& Bitmap, TIOParams& IOParams, TProgressRec& Progress) {
  // The pixel size an EXIF block states follows the image written (turned or resized since).
  if (IOParams.EXIF_ExifImageWidth > 0 && IOParams.EXIF_ExifImageHeight > 0) {
    IOParams.EXIF_ExifImageWidth = Bitmap.Width();
    IOParams.EXIF_ExifImageHeight = Bitmap.Height();
  }
  prepareMarkersForSave(IOParams);
  JPEGWriteStream(Stream, Bitmap, IOParams, Progress);
}

}  // namespace vm
