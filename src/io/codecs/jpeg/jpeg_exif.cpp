/*
 * Reads and writes the APP1 payload that holds the EXIF fields. readExifBlock skips the six-byte
 * prefix, parses the TIFF header and main directory into an EXIFParamGroup, then decodes the
 * thumbnail from the directory linked after it. buildExifBlock encodes the thumbnail as JPEG and
 * lays out the prefix, the TIFF header, the main directory, the thumbnail data and its directory,
 * and falls back to a block without the thumbnail when that would not fit in a marker. Every
 * decode or encode here runs on its own QuietProgress rather than a record from the caller.
 */
#include "io/codecs/jpeg/jpeg_exif.h"

#include <cstring>
#include <memory>

#include "io/codecs/jpeg/jpeg_format.h"
#include "io/codecs/tiff/exif_fields.h"
#include "io/codecs/tiff/tiff_codec.h"
#include "proc/bitmap_geometry.h"

namespace vm {
namespace {

// Offsets inside the TIFF structure count from just after these six bytes, so the reader takes
// subspan(kExifPrefix) and the writer passes base 6.
constexpr size_t kExifPrefix = 6;       // "Exif", 0, 0
constexpr int kMaxThumbnailSide = 400;  // larger "thumbnails" are not what the block is for

// A progress record of its own for the reads and writes of the block.
struct QuietProgress {
  // rec.Aborting points at this flag, so a failure reported through rec is seen by reading
  // aborting; a copy of the struct would still point at the original's flag.
  bool aborting = false;
  TProgressRec rec;
  QuietProgress() { rec.Aborting = &aborting; }
};

// Both sides must lie in 1..400: 160 x 120 passes, while 640 x 480 or 0 x 0 is refused.
bool thumbnailSized(const TIOParams& params) {
  return params.Width > 0 && params.Height > 0 && params.Width <= kMaxThumbnailSide && params.Height <= kMaxThumbnailSide;
}

// A JPEG image in memory, decoded without its own metadata (no thumbnail of a thumbnail).
std::shared_ptr<TIEBitmap> decodeJpegThumbnail(std::span<const uint8_t> jpeg) {
  TIOParams params;
  QuietProgress progress;
  TJpegReadOptions options;
  options.ReadMetadata = false;
  // The header pass sets Width and Height, so an oversized or damaged thumbnail is refused before
  // any pixels are decoded.
  options.HeaderOnly = true;
  auto bitmap = std::make_shared<TIEBitmap>();
  TIEMemoryStream header = TIEMemoryStream::View(jpeg);
  JPEGReadStream(header, *bitmap, params, progress.rec, options);
  if (progress.aborting || !thumbnailSized(params)) return nullptr;
  options.HeaderOnly = false;
  // A second view is needed because the header pass moved the first one's position.
  TIEMemoryStream image = TIEMemoryStream::View(jpeg);
  JPEGReadStream(image, *bitmap, params, progress.rec, options);
  return progress.aborting ? nullptr : bitmap;
}

// Directory 1 as a TIFF page of its own (strips of samples), read by the TIFF reader.
std::shared_ptr<TIEBitmap> decodeTiffThumbnail(std::span<const uint8_t> tiff) {
  TIOParams params;
  QuietProgress progress;
  TIFFReadOptions options;
  options.IgnoreAlpha = true;
  auto bitmap = std::make_shared<TIEBitmap>();
  // The preview pass reads only the page header, so the size check runs before the full read;
  // params and bitmap carry over into the second pass.
  for (bool preview : {true, false}) {
    TIEMemoryStream stream = TIEMemoryStream::View(tiff);
    params.SetImageIndex(1);
    options.Preview = preview;
    TIFFReadStream(stream, *bitmap, params, progress.rec, options);
    if (progress.aborting || !thumbnailSized(params)) return nullptr;
  }
  return bitmap;
}

// The thumbnail of directory 1 (JPEG data at JPEGInterchangeFormat inside the block, or a
// page of samples), turned upright by the directory's own orientation.
std::shared_ptr<TIEBitmap> readThumbnail(TIEMemoryStream& tiff, const TIFFHeader& header, uint64_t offset,
                                         std::span<const uint8_t> bytes) {
  TIETIFFIFDReader directory(tiff, 0, header);
  // An offset of 0 means the main directory links to no further directory, so there is no
  // thumbnail.
  if (offset == 0 || !directory.ReadIFDAt(offset)) return nullptr;
  std::shared_ptr<TIEBitmap> thumbnail;
  if (directory.HasTag(tiff_tag::JPEGInterchangeFormat)) {
    const int64_t start = directory.ReadInteger(tiff_tag::JPEGInterchangeFormat, 0, -1);
    const int64_t length = directory.ReadInteger(tiff_tag::JPEGInterchangeFormatLength, 0, -1);
    // The length test is written as a subtraction so that start + length cannot overflow: with
    // 1000 bytes, start 900 and length 200, 200 > 100 refuses it.
    if (start <= 0 || length <= 0 || uint64_t(start) > bytes.size() || uint64_t(length) > bytes.size() - uint64_t(start))
      return nullptr;
    thumbnail = decodeJpegThumbnail(bytes.subspan(size_t(start), size_t(length)));
  } else {
    thumbnail = decodeTiffThumbnail(bytes);
  }
  // The orientation defaults to 1 when the tag is absent.
  if (thumbnail) ApplyOrientation(*thumbnail, int(directory.ReadInteger(tiff_tag::Orientation, 0, 1)));
  return thumbnail;
}

std::vector<uint8_t> encodeThumbnail(const TIEBitmap& thumbnail) {
  TIOParams params;
  QuietProgress progress;
  TIEMemoryStream stream;
  JPEGWriteStream(stream, thumbnail, params, progress.rec);
  // An empty result is what layOut takes as "no thumbnail".
  return progress.aborting ? std::vector<uint8_t>{} : stream.TakeData();
}

// "Exif\0\0", then a little-endian TIFF structure: the main directory with the EXIF fields and,
// with a thumbnail, a second directory pointing at its JPEG data.
std::optional<std::vector<uint8_t>> layOut(const EXIFParamGroup& exif, const std::vector<uint8_t>& thumbnail) {
  TIEMemoryStream stream;
  stream.WriteAll("Exif\0\0", kExifPrefix);
  const int64_t base = int64_t(kExifPrefix);
  // The header first points at offset 0; it is written again at the end with the main directory's
  // real offset.
  if (!writeTIFFHeader(stream, base, 0)) return std::nullopt;
  TIETIFFIFDWriter mainIFD;
  addEXIFTags(mainIFD, exif);
  // Write stores in nextField the stream position of the main directory's next-directory link,
  // which stays 0 unless it is patched below.
  int64_t nextField = 0;
  const auto mainOffset = mainIFD.Write(stream, base, 0, &nextField);
  if (!mainOffset) return std::nullopt;
  if (!thumbnail.empty()) {
    // A padding byte keeps the thumbnail's offset even; base 6 is even, so the absolute and
    // TIFF-relative offsets have the same parity.
    if (stream.Position() & 1) stream.WriteAll("", 1);
    const auto jpegOffset = uint32_t(stream.Position() - base);
    stream.WriteAll(thumbnail.data(), thumbnail.size());
    TIETIFFIFDWriter thumbnailIFD;
    // Compression 6 is the TIFF value for JPEG data given by JPEGInterchangeFormat.
    thumbnailIFD.WriteSingleShort(tiff_tag::Compression, 6);
    thumbnailIFD.WriteSingleLong(tiff_tag::JPEGInterchangeFormat, jpegOffset);
    thumbnailIFD.WriteSingleLong(tiff_tag::JPEGInterchangeFormatLength, uint32_t(thumbnail.size()));
    const auto thumbnailOffset = thumbnailIFD.Write(stream, base, 0);
    if (!thumbnailOffset) return std::nullopt;
    const uint32_t link = *thumbnailOffset;
    // The link is written little-endian to match the structure's byte order.
    const uint8_t le[4] = {uint8_t(link), uint8_t(link >> 8), uint8_t(link >> 16), uint8_t(link >> 24)};
    stream.Seek(nextField);
    stream.WriteAll(le, 4);
  }
  if (!writeTIFFHeader(stream, base, *mainOffset)) return std::nullopt;
  return stream.TakeData();
}

}  // namespace

bool readExifBlock(std::span<const uint8_t> payload, TIOParams& params) {
  if (!isExifPayload(payload)) return false;
  const auto bytes = payload.subspan(kExifPrefix);
  TIEMemoryStream tiff = TIEMemoryStream::View(bytes);
  const auto header = readTIFFHeader(tiff, 0);
  if (!header) return false;
  TIETIFFIFDReader mainIFD(tiff, 0, *header);
  int pages = 0;
  if (!mainIFD.ReadIFD(0, header->FirstIFD, pages)) return false;
  EXIFParamGroup exif;
  readEXIFFields(mainIFD, tiff, exif, true);
  exif.EXIF_HasEXIFData = true;
  // NextIFD of the main directory is the thumbnail directory's offset, which is 0 when the file
  // has none.
  exif.EXIF_Bitmap = readThumbnail(tiff, *header, mainIFD.NextIFD(), bytes);
  // Only the EXIF part of params is replaced, and only here, after every parse step has succeeded,
  // so a failed read leaves params untouched.
  static_cast<EXIFParamGroup&>(params) = std::move(exif);
  return true;
}

bool sameExifContent(const EXIFParamGroup& a, const EXIFParamGroup& b) {
  // The copies let the resolutions be cleared without touching either input.
  EXIFParamGroup fieldsA = a, fieldsB = b;
  for (EXIFParamGroup* fields : {&fieldsA, &fieldsB}) {
    fields->EXIF_Bitmap = nullptr;
    // The load settles the resolution (JFIF first, a default for none) and the JFIF marker
    // written carries it.
    fields->EXIF_XResolution = fields->EXIF_YResolution = 0;
    fields->EXIF_ResolutionUnit = 2;
  }
  if (!(fieldsA == fieldsB)) return false;
  const TIEBitmap* ta = a.EXIF_Bitmap.get();
  const TIEBitmap* tb = b.EXIF_Bitmap.get();
  // Two missing thumbnails count as equal; one missing and one present differ.
  if (!ta || !tb) return ta == tb;
  if (ta->Width() != tb->Width() || ta->Height() != tb->Height() || ta->PixelFormat() != tb->PixelFormat()) return false;
  // Only the pixel bytes of each row are compared, rounded up to whole bytes: a width of 100 at 24
  // bits gives 300 bytes, and at 1 bit gives (100 + 7) / 8 = 13.
  const size_t rowBytes = (size_t(ta->Width()) * size_t(ta->BitCount()) + 7) / 8;
  for (int y = 0; y < ta->Height(); ++y)
    if (std::memcmp(ta->Scanline(y), tb->Scanline(y), rowBytes) != 0) return false;
  return true;
}

std::optional<std::vector<uint8_t>> buildExifBlock(const TIOParams& params) {
  const EXIFParamGroup& exif = params;
  if (params.EXIF_Bitmap && !params.EXIF_Bitmap->IsEmpty()) {
    // If laying out with the thumbnail fails or exceeds one marker, the code falls through to a
    // block without it.
    auto withThumbnail = layOut(exif, encodeThumbnail(*params.EXIF_Bitmap));
    if (withThumbnail && withThumbnail->size() <= size_t(TIEMarkerList::kMaxMarkerLength)) return withThumbnail;
  }
  auto block = layOut(exif, {});
  if (!block || block->size() > size_t(TIEMarkerList::kMaxMarkerLength)) return std::nullopt;
  return block;
}

}  // namespace vm
