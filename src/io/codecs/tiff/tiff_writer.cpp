// Writing one TIFF page: a new little-endian file, or a page inserted into the directory
// chain of an existing one. The image data comes first, each strip at an even offset, then
// the page's directory with its out-of-line values and sub-directories.
#include <algorithm>
#include <cstring>
#include <limits>
#include <unordered_set>

#include "io/codecs/common/bit_reader.h"
#include "io/codecs/jpeg/jpeg_format.h"
#include "io/codecs/tiff/compress/strip_codec.h"
#include "io/codecs/tiff/exif_fields.h"
#include "io/codecs/tiff/tiff_codec.h"
#include "io/codecs/tiff/tiff_directory.h"
#include "io/codecs/tiff/tiff_directory_writer.h"
#include "io/codecs/tiff/tiff_page.h"
#include "io/codecs/tiff/tiff_write_plan.h"
#include "io/safe_file_writer.h"
#include "io/stream_reader.h"

namespace vm {
namespace {

using namespace tiff_tag;
using namespace tiff_compression;

// Target size of uncompressed strip data when the strip count is chosen automatically: 512 KiB.
constexpr int64_t kStripBytes = 524288;

// offsets and counts are parallel, one entry per strip in file order; every strip but the last has
// rowsPerStrip rows.
struct StripList {
  std::vector<uint32_t> offsets, counts;
  uint32_t rowsPerStrip = 0;
};

// Where the new page's directory is linked in: the position of the link field (the header's
// first-directory field or a directory's next field) and the offset it held.
struct Link {
  // The header's first-directory offset sits at byte 4 of a classic TIFF.
  int64_t position = 4;
  uint32_t oldOffset = 0;
  int pages = 0;  // pages in the file before the insertion
};

// Walks an existing little-endian file's chain to link number `index` (the last when the
// chain is shorter). Nothing when the file is not a classic little-endian TIFF or its chain
// loops.
std::optional<Link> findLink(TIEStream& stream, int index) {
  const auto header = readTIFFHeader(stream, 0);
  // The new page is written little-endian with 32-bit offsets, so other files are refused.
  if (!header || !header->LittleEndian || header->IsBigTIFF) return std::nullopt;
  StreamReader r(stream);
  const int64_t size = stream.Size();
  // links[k] is the field through which directory k is reached; links[0] is the header's.
  std::vector<Link> links = {Link{4, uint32_t(header->FirstIFD), 0}};
  std::unordered_set<uint32_t> visited;
  // Offsets below 8 would fall inside the header, and a directory needs its 2-byte entry count
  // within the file.
  for (uint32_t offset = links[0].oldOffset; offset >= 8 && int64_t(offset) + 2 <= size;) {
    // A directory seen twice means the chain loops, and the whole search fails.
    if (!visited.insert(offset).second) return std::nullopt;
    r.seek(offset);
    const uint16_t count = r.u16le();
    const int64_t nextField = int64_t(offset) + 2 + 12 * int64_t(count);
    // A directory is 2 bytes of count, 12 per entry, then its 4-byte next offset; a failed read,
    // an empty directory or a next field past the end stops the walk.
    if (!r.ok() || count == 0 || nextField + 4 > size) break;
    r.seek(nextField);
    offset = r.u32le();
    links.push_back(Link{nextField, offset, 0});
  }
  // Index 0 or less picks the header, making the new page first; an index past the chain picks the
  // last next field, appending. In a 2-page file links has 3 entries, pages is 2 and index 9 picks
  // links[2].
  Link chosen = links[size_t(std::clamp<int64_t>(index, 0, int64_t(links.size()) - 1))];
  chosen.pages = int(links.size()) - 1;
  // A link that points nowhere ends the chain.
  if (chosen.oldOffset < 8 || int64_t(chosen.oldOffset) >= size) chosen.oldOffset = 0;
  return chosen;
}

class TTIFFWriterContext {
 public:
  TTIFFWriterContext(TIEStream& stream, const TIEBitmap& bitmap, TIOParams& params, TProgressRec& progress)
      : stream_(stream), bitmap_(bitmap), params_(params), progress_(progress), plan_(bitmap, params) {}

  // Returns 0 on failure, 1 for a new file, and the page count after insertion when appending.
  int WriteStream(bool append) {
    std::optional<Link> link;
    if (append) {
      link = findLink(stream_, params_.TIFF_ImageIndex);
      if (!link) return progress_.fail("pages can be inserted only into little-endian TIFF files"), 0;
      // Inserted pages use offsets from the stream's start and go after everything already there.
      base_ = 0;
      stream_.Seek(stream_.Size());
    } else {
      // A new file may start mid-stream; every offset written is relative to base_.
      base_ = stream_.Position();
      // The first-directory offset stays 0 until writeTIFFHeader fills in the real one after the
      // directory is written.
      const uint8_t placeholder[8] = {'I', 'I', 42, 0, 0, 0, 0, 0};
      if (!stream_.WriteAll(placeholder, sizeof placeholder)) return progress_.fail("cannot write the file"), 0;
    }
    StripList strips;
    // Image data precede the directory, so the strip offsets are known when the tags are added.
    if (!(plan_.rows() == TIFFWritePlan::Rows::JPEG ? writeJPEG(strips) : writeStrips(strips))) return 0;
    TIETIFFIFDWriter ifd;
    addTags(ifd, strips);
    int64_t nextField = 0;
    // The new directory's next offset is the old link's target, so the pages after the insertion
    // point stay chained behind it; a new file's directory ends the chain with 0.
    const auto directory = ifd.Write(stream_, base_, link ? link->oldOffset : 0, &nextField);
    if (!directory) return progress_.fail("the TIFF file would exceed 4 GB"), 0;
    if (!link) return writeTIFFHeader(stream_, base_, *directory) ? 1 : (progress_.fail("cannot write the file"), 0);
    // The directory offset, little-endian, written over the link field so the chain now passes
    // through the new page.
    uint8_t field[4] = {uint8_t(*directory), uint8_t(*directory >> 8), uint8_t(*directory >> 16), uint8_t(*directory >> 24)};
    if (!stream_.Seek(link->position) || !stream_.WriteAll(field, 4)) return progress_.fail("cannot write the file"), 0;
    // The directories walked before plus the new one.
    return link->pages + 1;
  }

 private:
  // Pads to an even position and returns it as an offset, or nothing past 4 GB.
  std::optional<uint32_t> alignedOffset() {
    // TIFF offsets are kept even, so one zero byte pads an odd position.
    if ((stream_.Position() - base_) % 2 != 0) {
      const uint8_t zero = 0;
      stream_.WriteAll(&zero, 1);
    }
    const int64_t offset = stream_.Position() - base_;
    // Classic TIFF offsets are 32-bit.
    if (offset > int64_t(std::numeric_limits<uint32_t>::max())) return std::nullopt;
    return uint32_t(offset);
  }

  bool addStrip(StripList& strips, const std::vector<uint8_t>& data) {
    const auto offset = alignedOffset();
    // Byte counts are 32-bit fields too.
    if (!offset || data.size() > std::numeric_limits<uint32_t>::max())
      return progress_.fail("the TIFF file would exceed 4 GB"), false;
    if (!stream_.WriteAll(data.data(), data.size())) return progress_.fail("cannot write the file"), false;
    strips.offsets.push_back(*offset);
    strips.counts.push_back(uint32_t(data.size()));
    return true;
  }

  bool writeStrips(StripList& strips) {
    const int height = bitmap_.Height();
    int count = 1;
    // Deflate pages always go in one strip; other compressions take the asked count or one strip
    // per 512 KiB of bitmap rows: 1000 rows of 3000 bytes give 5.
    if (plan_.compression() != Deflate) {
      const int64_t automatic = std::max<int64_t>(int64_t(height) * bitmap_.RowLen() / kStripBytes, 1);
      count = params_.TIFF_StripCount > 0 ? params_.TIFF_StripCount : int(std::min<int64_t>(automatic, height));
    }
    // More strips than rows would make strips of no rows; the strips cover every row.
    count = std::clamp(count, 1, height);
    // Rounded down, so there can be more strips than count: 10 rows and count 3 give 3 rows per
    // strip and 4 strips, the last holding 1 row, as the RowsPerStrip tag allows.
    strips.rowsPerStrip = uint32_t(height / count);
    StripCodecSetup setup;
    setup.compression = plan_.compression();
    setup.width = bitmap_.Width();
    setup.rowBytes = plan_.rowBytes();
    setup.t4Options = plan_.t4Options();
    // Setting 0 gives level 1, setting 2 gives 9, anything else -1.
    setup.zipLevel = params_.TIFF_ZIPCompression == 0 ? 1 : params_.TIFF_ZIPCompression == 2 ? 9 : -1;
    setup.lzwCompress = params_.TIFF_LZWCompFunc ? params_.TIFF_LZWCompFunc : DefTIFF_LZWCOMPFUNC();
    std::vector<uint8_t> row(setup.rowBytes);
    progress_.startUnits(height);
    for (int y0 = 0; y0 < height; y0 += int(strips.rowsPerStrip)) {
      // A fresh encoder per strip, so each strip is compressed on its own and can be decoded
      // alone.
      const auto encoder = makeRowEncoder(setup);
      if (!encoder) return progress_.fail("the TIFF compression cannot be written"), false;
      for (int y = y0; y < std::min(height, y0 + int(strips.rowsPerStrip)); ++y) {
        plan_.prepareRow(y, row.data());
        // Differencing works on the row in file order, before encoding, matching the Predictor tag
        // added in addTags.
        if (plan_.predictor()) applyDifferencing(row.data());
        encoder->encodeRow(row.data());
        progress_.advance();
        if (progress_.aborted()) return false;
      }
      std::vector<uint8_t> data = encoder->finish();
      // Fill order 2 reverses the bits of every byte of the encoded fax data.
      if (params_.TIFF_FillOrder == 2 && setup.compression >= CCITTHuffman && setup.compression <= CCITTGroup4)
        reverseBitsOfBytes(data.data(), data.size());
      if (!addStrip(strips, data)) return false;
    }
    return true;
  }

  void applyDifferencing(uint8_t* row) const {
    const size_t stride = size_t(plan_.samples());
    // Runs backwards so each byte is reduced by its still-unchanged neighbour one pixel to the
    // left; the first pixel stays as it is. With RGB, byte 3 becomes byte 3 minus byte 0, modulo
    // 256.
    for (size_t i = size_t(bitmap_.Width()) * stride; i-- > stride;) row[i] = uint8_t(row[i] - row[i - stride]);
  }

  // The whole image as one JPEG stream through the JPEG writer.
  bool writeJPEG(StripList& strips) {
    TIOParams jpeg;
    jpeg.JPEG_Quality = params_.TIFF_JPEGQuality;
    // A YCbCrK request is written as RGB JPEG; other colour spaces pass through as the plan
    // assumed.
    jpeg.JPEG_ColorSpace = params_.TIFF_JPEGColorSpace == ioJPEG_YCbCrK ? ioJPEG_RGB : params_.TIFF_JPEGColorSpace;
    jpeg.JPEG_CromaSubsampling = ioJPEG_HIGH;
    jpeg.SetDpiX(params_.DpiX());
    jpeg.SetDpiY(params_.DpiY());
    TIEMemoryStream data;
    // The JPEG writer takes bitmap_ itself, not the plan's source.
    JPEGWriteStream(data, bitmap_, jpeg, progress_);
    if (progress_.aborted()) return false;
    const std::vector<uint8_t>& bytes = data.Data();
    // One strip covers every row.
    strips.rowsPerStrip = uint32_t(bitmap_.Height());
    if (plan_.compression() == JPEG) return addStrip(strips, bytes);
    // Old-style JPEG: the interchange stream, with the strip starting at its scan.
    const auto start = alignedOffset();
    if (!start || !addStrip(strips, bytes)) return false;
    size_t scan = 0;
    while (scan + 1 < bytes.size() && !(bytes[scan] == 0xFF && bytes[scan + 1] == 0xDA)) ++scan;
    interchange_ = {*start, uint32_t(bytes.size())};
    strips.offsets[0] = *start + uint32_t(scan);
    strips.counts[0] = uint32_t(bytes.size() - scan);
    return true;
  }

  void addStripTags(TIETIFFIFDWriter& ifd, const StripList& strips) {
    ifd.WriteSingleLong(RowsPerStrip, strips.rowsPerStrip);
    ifd.WriteMultiLongEx(StripOffsets, strips.offsets);
    ifd.WriteMultiLongEx(StripByteCounts, strips.counts);
    if (plan_.compression() == OldJPEG) {
      // JPEGProc 1 is baseline sequential.
      ifd.WriteSingleShort(JPEGProc, 1);
      ifd.WriteSingleLong(JPEGInterchangeFormat, interchange_.first);
      ifd.WriteSingleLong(JPEGInterchangeFormatLength, interchange_.second);
    }
    if (plan_.rows() == TIFFWritePlan::Rows::JPEG && plan_.photometric() == tiff_photometric::YCbCr) {
      const uint16_t sampling[] = {2, 2};
      // YCbCr JPEG pages declare 2 by 2 chroma subsampling.
      ifd.WriteMultiShort(YCbCrSubSampling, sampling);
    }
  }

  void addMetadataTags(TIETIFFIFDWriter& ifd) {
    if (params_.EXIF_HasEXIFData) {
      // With EXIF data the EXIF field set is written instead of the description and resolution
      // tags below.
      addEXIFTags(ifd, params_);
    } else {
      if (!params_.TIFF_ImageDescription.empty()) ifd.WriteString(ImageDescription, params_.TIFF_ImageDescription);
      ifd.WriteSingleRational(XResolution, params_.DpiX());
      ifd.WriteSingleRational(YResolution, params_.DpiY());
      // Unit 2 is inches, matching the DPI values.
      ifd.WriteSingleShort(ResolutionUnit, 2);
    }
    if (params_.IPTC_Info.Count() > 0) {
      std::vector<uint8_t> iptc = params_.IPTC_Info.SaveToBuffer();
      // IPTC is stored as LONGs, so the block is zero-padded to a multiple of 4: 10 bytes become 3
      // longs, 12 bytes.
      const size_t longs = (iptc.size() + 3) / 4;
      iptc.resize(longs * 4);
      ifd.AddTag(IPTC, tdtLong, longs, std::move(iptc));
    }
    const auto bytes = [](const std::string& s) { return std::span(reinterpret_cast<const uint8_t*>(s.data()), s.size()); };
    if (!params_.XMP_Info.empty()) ifd.WriteArrayOfByte(XMP, bytes(params_.XMP_Info));
    if (!params_.ImagingAnnot.IsEmpty()) ifd.WriteArrayOfByte(ImagingAnnotations, params_.ImagingAnnot.Buffer());
    if (!params_.VectAnnot.IsEmpty()) ifd.WriteArrayOfByte(VectorObjects, params_.VectAnnot.Buffer());
    // The profile goes in only when it fits the channel count of the colours the file describes.
    if (params_.InputICCProfile.FitsOutput(plan_.colourChannels()))
      ifd.WriteArrayOfByte(ICCProfile, params_.InputICCProfile.Raw(), tdtUndefined);
    if (!params_.TIFF_PhotoshopImageResources.empty())
      ifd.WriteArrayOfByte(PhotoshopImageResources, params_.TIFF_PhotoshopImageResources);
    if (!params_.TIFF_PhotoshopImageSourceData.empty())
      ifd.WriteArrayOfByte(PhotoshopImageSourceData, params_.TIFF_PhotoshopImageSourceData, tdtUndefined);
  }

  void addTags(TIETIFFIFDWriter& ifd, const StripList& strips) {
    const int compression = plan_.compression();
    addMetadataTags(ifd);
    ifd.WriteSingleLong(NewSubfileType, uint32_t(params_.TIFF_NewSubfileType));
    ifd.WriteSingleLong(ImageWidth, uint32_t(bitmap_.Width()));
    ifd.WriteSingleLong(ImageLength, uint32_t(bitmap_.Height()));
    // One entry per sample, alpha included.
    const std::vector<uint16_t> bits(size_t(plan_.samples()), uint16_t(plan_.bitsPerSample()));
    ifd.WriteMultiShort(BitsPerSample, bits);
    ifd.WriteSingleShort(Compression, uint16_t(compression));
    ifd.WriteSingleShort(PhotometricInterpretation, uint16_t(plan_.photometric()));
    if (!params_.TIFF_DocumentName.empty()) ifd.WriteString(DocumentName, params_.TIFF_DocumentName);
    if (compression >= CCITTHuffman && compression <= CCITTGroup4) {
      // Any fill order other than 2 is written as 1.
      ifd.WriteSingleShort(FillOrder, uint16_t(params_.TIFF_FillOrder == 2 ? 2 : 1));
      // 1 is chunky storage; CleanFaxData 0 says no lines are damaged.
      ifd.WriteSingleShort(PlanarConfiguration, 1);
      ifd.WriteSingleShort(CleanFaxData, 0);
    }
    if (compression == CCITTGroup3 || compression == CCITTGroup4) {
      // Group 4 always gets T4Options 0; both fax groups get T6Options 0.
      ifd.WriteSingleLong(T4Options, compression == CCITTGroup3 ? plan_.t4Options() : 0);
      ifd.WriteSingleLong(T6Options, 0);
    }
    addStripTags(ifd, strips);
    ifd.WriteSingleShort(SamplesPerPixel, uint16_t(plan_.samples()));
    // 2 marks the extra sample as unassociated alpha.
    if (plan_.alpha()) ifd.WriteSingleShort(ExtraSamples, 2);
    // 2 is horizontal differencing, as applied in writeStrips.
    if (plan_.predictor()) ifd.WriteSingleShort(Predictor, 2);
    // 3 is IEEE floating point.
    if (plan_.rows() == TIFFWritePlan::Rows::GreyFloat) ifd.WriteSingleShort(SampleFormat, 3);
    if (!params_.TIFF_PageName.empty()) ifd.WriteString(PageName, params_.TIFF_PageName);
    if (params_.TIFF_XPos != 0) ifd.WriteSingleRational(XPosition, params_.TIFF_XPos);
    if (params_.TIFF_YPos != 0) ifd.WriteSingleRational(YPosition, params_.TIFF_YPos);
    // Written when either value is set; a negative one is stored as 0.
    if (params_.TIFF_PageNumber >= 0 || params_.TIFF_PageCount >= 0) {
      const uint16_t page[] = {uint16_t(std::max(params_.TIFF_PageNumber, 0)), uint16_t(std::max(params_.TIFF_PageCount, 0))};
      ifd.WriteMultiShort(PageNumber, page);
    }
    // Written only for palette pages with a map; a grey quantized page has cleared its map.
    if (!plan_.colorMap().empty() && plan_.photometric() == tiff_photometric::Palette) {
      const size_t n = plan_.colorMap().size();
      // All reds, then all greens, then all blues, each 8-bit value widened by 257: 128 becomes
      // 32896.
      std::vector<uint16_t> map(3 * n);
      for (size_t i = 0; i < n; ++i) {
        map[i] = uint16_t(plan_.colorMap()[i].r * 257);
        map[n + i] = uint16_t(plan_.colorMap()[i].g * 257);
        map[2 * n + i] = uint16_t(plan_.colorMap()[i].b * 257);
      }
      ifd.WriteMultiShort(ColorMap, map);
    }
  }

  TIEStream& stream_;
  const TIEBitmap& bitmap_;
  TIOParams& params_;
  TProgressRec& progress_;
  // Built in the constructor, so the parameters are rewritten before any byte is written.
  TIFFWritePlan plan_;
  // Stream position of the file's first byte; 0 when inserting.
  int64_t base_ = 0;
  // Offset and length of the whole old-style JPEG stream, for the interchange tags.
  std::pair<uint32_t, uint32_t> interchange_;
};

}  // namespace

int TIFFWriteStream(TIEStream& Stream, bool Append, const TIEBitmap& Bitmap, TIOParams& IOParams, TProgressRec& Progress) {
  // Constructing the context plans the page and rewrites IOParams; WriteStream then writes it.
  return TTIFFWriterContext(Stream, Bitmap, IOParams, Progress).WriteStream(Append);
}

void TIFFWriteFunction(TIEStream& Stream, const TIEBitmap& Bitmap, TIOParams& IOParams, TProgressRec& Progress) {
  // Always a new file; the page count is dropped.
  TIFFWriteStream(Stream, false, Bitmap, IOParams, Progress);
}

int InsertToFileTIFF(const std::filesystem::path& FileName, const TIEBitmap& Bitmap, TIOParams& IOParams,
                     TProgressRec& Progress) {
  // The whole file is read into memory, the page is inserted there, and the result replaces the
  // file in one write.
  TIEMemoryStream file;
  {
    TIEFileStream in(FileName, TIEFileStream::Mode::Read);
    std::vector<uint8_t> buffer(size_t(std::max<int64_t>(in.Size(), 0)));
    if (in.Read(buffer.data(), buffer.size()) != buffer.size()) return Progress.fail("cannot read the file"), 0;
    file.Write(buffer.data(), buffer.size());
  }
  std::unique_ptr<TIEBitmap> converted;
  // Formats the plan cannot take are converted to 24-bit colour first.
  if (!TIFFWritesPixelFormat(Bitmap.PixelFormat(), true)) {
    converted = std::make_unique<TIEBitmap>(Bitmap);
    converted->SetPixelFormat(ie24RGB);
  }
  const int pages = TIFFWriteStream(file, true, converted ? *converted : Bitmap, IOParams, Progress);
  // An abort leaves the file as it was.
  if (Progress.aborted()) return 0;
  // The new contents take effect only when Commit succeeds.
  SafeFileWriter out(FileName);
  const std::vector<uint8_t>& bytes = file.Data();
  if (!out.Stream().WriteAll(bytes.data(), bytes.size()) || !out.Commit()) return Progress.fail("cannot write the file"), 0;
  return pages;
}

// The eight formats the write plan takes directly; toFile does not change the answer.
bool TIFFWritesPixelFormat(TIEPixelFormat format, bool toFile) {
  switch (format) {
    case ie1g:
    case ie8p:
    case ie8g:
    case ie16g:
    case ie24RGB:
    case ie32f:
    case ieCMYK:
    case ie48RGB: return true;
    default: return false;
  }
}

}  // namespace vm
