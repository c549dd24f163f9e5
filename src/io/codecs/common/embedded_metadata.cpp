/*
 * Helpers for bindings to outside codec libraries. They read a whole stream into memory under a
 * size cap and load ICC and EXIF bytes into the parameters. They also produce a bare TIFF EXIF
 * block and apply orientation and container transforms. Failures go through progress.fail and
 * return false or nothing.
 */
#include "io/codecs/common/embedded_metadata.h"

#include <algorithm>
#include <cstring>

#include "io/codecs/jpeg/jpeg_exif.h"
#include "proc/bitmap_geometry.h"

namespace vm {
namespace {

// The whole-file decoders take files of up to 2 GiB; a picture within the pixel budget
// never needs more.
constexpr int64_t kMaxWholeFile = int64_t(2) << 30;

constexpr uint8_t kExifPrefix[6] = {'E', 'x', 'i', 'f', 0, 0};

bool isTIFFHeader(std::span<const uint8_t> b) {
  // A TIFF header is "II" then 42, 0 or "MM" then 0, 42, with at least 8 bytes present.
  return b.size() >= 8 && ((b[0] == 'I' && b[1] == 'I' && b[2] == 42 && b[3] == 0) ||
                           (b[0] == 'M' && b[1] == 'M' && b[2] == 0 && b[3] == 42));
}

}  // namespace

std::optional<std::vector<uint8_t>> readWholeStream(TIEStream& stream, TProgressRec& progress) {
  // Counts only from the current position, not from the start of the stream.
  const int64_t size = stream.Remaining();
  if (size <= 0) {
    progress.fail("the file is empty");
    return std::nullopt;
  }
  if (size > kMaxWholeFile) {
    progress.fail("the file is larger than 2 GiB");
    return std::nullopt;
  }
  std::vector<uint8_t> bytes(size_t(size), 0);
  // A short read fails the whole call rather than returning partial bytes.
  if (stream.Read(bytes.data(), bytes.size()) != bytes.size()) {
    progress.fail("the file cannot be read to its end");
    return std::nullopt;
  }
  return bytes;
}

void takeICCProfile(std::span<const uint8_t> bytes, TIOParams& params) {
  if (TIEICC::LooksValid(bytes)) params.InputICCProfile.LoadFromBuffer(bytes);
}

bool takeExifBlock(std::span<const uint8_t> bytes, TIOParams& params) {
  std::span<const uint8_t> tiff = bytes;
  if (tiff.size() >= 6 && std::equal(kExifPrefix, kExifPrefix + 6, tiff.begin())) {
    tiff = tiff.subspan(6);
  } else if (!isTIFFHeader(tiff) && tiff.size() >= 4) {
    // HEIF: a big-endian offset from the end of the offset field to the TIFF header.
    const uint32_t offset = uint32_t(tiff[0]) << 24 | uint32_t(tiff[1]) << 16 | uint32_t(tiff[2]) << 8 | tiff[3];
    // The bound keeps the subspan inside the buffer; e.g. offset 6 skips 10 bytes. A larger offset
    // leaves the bytes as they were, and the header check below then fails.
    if (offset <= tiff.size() - 4) tiff = tiff.subspan(4 + offset);
    if (tiff.size() >= 6 && std::equal(kExifPrefix, kExifPrefix + 6, tiff.begin())) tiff = tiff.subspan(6);
  }
  if (!isTIFFHeader(tiff)) return false;
  // The "Exif\0\0" prefix is put back because readExifBlock takes the prefixed form.
  std::vector<uint8_t> payload(kExifPrefix, kExifPrefix + 6);
  payload.insert(payload.end(), tiff.begin(), tiff.end());
  return readExifBlock(payload, params);
}

std::vector<uint8_t> exifTIFFBlock(const TIOParams& params) {
  if (!params.EXIF_HasEXIFData) return {};
  const auto block = buildExifBlock(params);
  // A block of 6 bytes or fewer has nothing after the prefix.
  if (!block || block->size() <= 6) return {};
  return std::vector<uint8_t>(block->begin() + 6, block->end());
}

bool turnUpright(TIEBitmap& bitmap, int orientation, TIOParams& params, TProgressRec& progress) {
  // Orientation 1 and values outside 2..8 need no turn and count as success.
  if (orientation < 2 || orientation > 8) return true;
  if (!ApplyOrientation(bitmap, orientation)) {
    progress.fail("not enough memory to turn the image upright");
    return false;
  }
  // Turns by a quarter swap width and height, so the parameters are updated along with the
  // orientation.
  params.EXIF_Orientation = 1;
  params.Width = bitmap.Width();
  params.Height = bitmap.Height();
  return true;
}

bool applyContainerTransforms(TIEBitmap& bitmap, int quarterTurns, int mirror, TIOParams& params, TProgressRec& progress) {
  // As EXIF orientations: a quarter turn anti-clockwise is 8, a half turn 3, three quarters 6;
  // exchanging top and bottom is 4, left and right 2.
  constexpr int kTurns[4] = {1, 8, 3, 6};
  // Only the low two bits count, so 5 acts as 1 and -1 as 3.
  if (!turnUpright(bitmap, kTurns[quarterTurns & 3], params, progress)) return false;
  // The mirror is applied after the rotation, matching the order the header describes.
  return mirror < 0 || turnUpright(bitmap, mirror == 0 ? 4 : 2, params, progress);
}

}  // namespace vm
