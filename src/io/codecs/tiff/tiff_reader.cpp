// Reading one page of a TIFF file: the header, the directory chain and the page's directory
// (or one of its SubIFDs), its metadata into the parameters, then its pixels.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "image/checked_size.h"
#include "image/global_settings.h"
#include "io/codecs/tiff/compress/strip_codec.h"
#include "proc/bitmap_geometry.h"
#include "io/codecs/tiff/exif_fields.h"
#include "io/codecs/tiff/tiff_codec.h"
#include "io/codecs/tiff/tiff_jpeg.h"
#include "io/codecs/tiff/tiff_page.h"
#include "io/codecs/tiff/tiff_pixels.h"
#include "io/codecs/tiff/tiff_strips.h"

namespace vm {
namespace {

using namespace tiff_tag;

// Maps the Compression tag number to the engine's enumeration. Number 3 splits on bit 0 of
// T4Options. Example: options 5 has bit 0 set, giving ioTIFF_G3FAX2D. Numbers not listed,
// including 0, give ioTIFF_UNKNOWN.
TIOTIFFCompression compressionOf(int tag, uint32_t t4Options) {
  switch (tag) {
    case 1: return ioTIFF_UNCOMPRESSED;
    case 2: return ioTIFF_CCITT1D;
    case 3: return t4Options & 1 ? ioTIFF_G3FAX2D : ioTIFF_G3FAX1D;
    case 4: return ioTIFF_G4FAX;
    case 5: return ioTIFF_LZW;
    case 6: return ioTIFF_OLDJPEG;
    case 7: return ioTIFF_JPEG;
    case 8: return ioTIFF_DEFLATE;
    case 32773: return ioTIFF_PACKBITS;
    case 32946: return ioTIFF_ZIP;
    default: return ioTIFF_UNKNOWN;
  }
}

// Numbers 0 to 6 are cast straight to the enumeration. CIELab maps to its own value, and every
// other number is reported as RGB.
TIOTIFFPhotometInterpret photometricOf(int tag) {
  if (tag >= 0 && tag <= 6) return TIOTIFFPhotometInterpret(tag);
  return tag == tiff_photometric::CIELab ? ioTIFF_CIELAB : ioTIFF_RGB;
}

// These are the compressions the reader decodes. LZW also needs a decoder function, which refusal
// checks separately.
bool decodableCompression(int c) {
  using namespace tiff_compression;
  return c == None || c == CCITTHuffman || c == CCITTGroup3 || c == CCITTGroup4 || c == LZW || c == OldJPEG ||
         c == JPEG || c == AdobeDeflate || c == Deflate || c == PackBits;
}

// Tiles and strips wider or taller than the image are allowed, within reason.
bool plausibleChunk(int64_t size, int64_t imageSize) { return size > 0 && (size <= 65536 || size <= imageSize); }

// Carries the references for one read of one page. ReadStream is its only entry point.
class TTIFFReaderContext {
 public:
  TTIFFReaderContext(TIEStream& stream, TIEBitmap& bitmap, TIOParams& params, TProgressRec& progress,
                     const TIFFReadOptions& options)
      : stream_(stream), bitmap_(bitmap), params_(params), progress_(progress), options_(options) {}

  // Returns the number of pages in the directory chain. It returns 0 when the header or first
  // directory is unusable, and returns the count even when the requested page fails later.
  int ReadStream() {
    int64_t base = stream_.Position();
    char mark[5] = {};
    // When the stream starts with the five bytes "TIFF" and a NUL, the TIFF data begins 12 bytes
    // further on.
    if (stream_.Read(mark, 5) == 5 && std::memcmp(mark, "TIFF", 5) == 0) base += 12;  // the engine's stream header
    const auto header = readTIFFHeader(stream_, base);
    if (!header) return progress_.fail("not a TIFF file"), 0;
    // An offset of zero, or one at or past the end of the data, means there is no directory to
    // read.
    if (header->FirstIFD == 0 || header->FirstIFD >= uint64_t(stream_.Size() - base))
      return progress_.fail("the TIFF file has no image directory"), 0;
    TIETIFFIFDReader ifd(stream_, base, *header);
    int pages = 0;
    // A negative page index skips the walk of the chain, so the count stays 0.
    const bool found = params_.TIFF_ImageIndex >= 0 && ifd.ReadIFD(params_.TIFF_ImageIndex, header->FirstIFD, pages);
    // The count is stored before the page check so that callers learn it even when the page is
    // absent.
    params_.SetImageCount(pages);
    if (!found) return progress_.fail("the TIFF file has no page " + std::to_string(params_.TIFF_ImageIndex)), pages;
    params_.TIFF_BigTIFF = header->IsBigTIFF;
    params_.TIFF_ByteOrder = header->LittleEndian ? ioLittleEndian : ioBigEndian;
    // EXIF fields come from the page's own directory, before any switch to a SubIFD.
    readEXIFFields(ifd, stream_, params_, false);
    if (params_.TIFF_SubIndex >= 0 && !selectSubIFD(ifd)) return pages;
    readPage(ifd, base);
    return pages;
  }

 private:
  bool selectSubIFD(TIETIFFIFDReader& ifd) {
    // Reads at most SubIndex + 1 offsets and uses the last one. Example: SubIndex 2 reads up to
    // three offsets and opens subs[2].
    const std::vector<int64_t> subs = ifd.ReadArrayIntegers(SubIFDs, uint64_t(params_.TIFF_SubIndex) + 1);
    if (subs.size() <= size_t(params_.TIFF_SubIndex) || !ifd.ReadIFDAt(uint64_t(subs.back())))
      return progress_.fail("the TIFF page has no SubIFD " + std::to_string(params_.TIFF_SubIndex)), false;
    return true;
  }

  // IPTC and XMP are read only when metadata is requested. The Photoshop blocks and imaging
  // annotations are assigned every time, while vector annotations and the ICC profile are loaded
  // only when present and otherwise keep their earlier contents.
  void readMetadata(const TIETIFFIFDReader& ifd) {
    if (params_.GetMetaData) {
      if (const auto iptc = ifd.ReadRawData(IPTC); !iptc.empty()) params_.IPTC_Info.LoadFromBuffer(iptc);
      params_.XMP_Info = ifd.ReadString(XMP, true);
    }
    params_.TIFF_PhotoshopImageResources = ifd.ReadRawData(PhotoshopImageResources);
    params_.TIFF_PhotoshopImageSourceData = ifd.ReadRawData(PhotoshopImageSourceData);
    params_.ImagingAnnot.LoadFromBuffer(ifd.ReadRawData(ImagingAnnotations));
    if (const auto annot = ifd.ReadRawData(VectorObjects); !annot.empty()) params_.VectAnnot.LoadFromBuffer(annot);
    if (const auto icc = ifd.ReadRawData(ICCProfile); !icc.empty()) params_.InputICCProfile.LoadFromBuffer(icc);
  }

  // A missing resolution tag takes the global default DPI. The DPI is rounded to the nearest
  // integer, and any non-finite value or value outside 1..1e6 falls back to the default. Example:
  // 299.6 gives 300, and 0.4 rounds to 0, which gives the default.
  void readResolution(const TIETIFFIFDReader& ifd) {
    const int defaultX = IEGlobalSettings().DefaultDPIX, defaultY = IEGlobalSettings().DefaultDPIY;
    if (!ifd.HasTag(XResolution)) params_.EXIF_XResolution = defaultX;
    if (!ifd.HasTag(YResolution)) params_.EXIF_YResolution = defaultY;
    const double x = params_.EXIF_XResolution, y = params_.EXIF_YResolution;
    const auto dpi = [](double v, int fallback) {
      const double r = std::nearbyint(v);
      return std::isfinite(r) && r >= 1 && r <= 1e6 ? int(r) : fallback;
    };
    params_.SetDpiX(dpi(x, defaultX));
    params_.SetDpiY(dpi(y, defaultY));
    params_.EXIF_XResolution = x;  // the EXIF fields keep the exact values
    params_.EXIF_YResolution = y;
    const double factor = params_.EXIF_ResolutionUnit == 3 ? 2.54 : 1.0;
    const auto position = [&](uint16_t tag) {
      // The position is scaled by 2.54 when ResolutionUnit is 3, then truncated toward zero. A
      // non-finite value, or one of magnitude 2e9 or more, becomes 0.
      const double v = std::trunc(ifd.ReadRational(tag, 0, 0) * factor);
      return std::isfinite(v) && std::fabs(v) < 2e9 ? int(v) : 0;
    };
    params_.TIFF_XPos = position(XPosition);
    params_.TIFF_YPos = position(YPosition);
  }

  void fillParams(const TIETIFFIFDReader& ifd, const TIFFPageInfo& page, const TIFFPixelConverter& converter) {
    params_.BitsPerSample = page.bitsPerSample;
    params_.SamplesPerPixel = page.samplesPerPixel;
    params_.SetTIFF_Orientation(page.orientation);
    params_.TIFF_Compression = compressionOf(page.compression, page.t4Options);
    // The photometric comes from the converter, so a bilevel page that claims RGB is reported as
    // grey.
    params_.TIFF_PhotometInterpret = photometricOf(converter.photometric());
    params_.TIFF_PlanarConf = page.planar;
    params_.TIFF_FillOrder = page.fillOrder;
    params_.TIFF_DocumentName = ifd.ReadString(DocumentName, true);
    params_.TIFF_ImageDescription = ifd.ReadString(ImageDescription, true);
    params_.TIFF_PageName = ifd.ReadString(PageName, true);
    // PageNumber holds two values: the page number first and the page count second. Each becomes
    // -1 when absent.
    params_.TIFF_PageNumber = int(ifd.ReadInteger(PageNumber, 0, -1));
    params_.TIFF_PageCount = int(ifd.ReadInteger(PageNumber, 1, -1));
    params_.TIFF_NewSubfileType = int(ifd.ReadInteger(NewSubfileType, 0, 0));
    readResolution(ifd);
    params_.ColorMap.clear();
    // Copies 2^bits entries, with bits clamped to 1..8. Example: a 4-bit palette gives 16 entries,
    // and 16 bits gives 256.
    if (page.photometric == tiff_photometric::Palette)
      params_.ColorMap.assign(page.colorMap.begin(), page.colorMap.begin() + (1 << std::clamp(page.bitsPerSample, 1, 8)));
  }

  // Why the page cannot be read, or nothing.
  std::optional<std::string> refusal(const TIFFPageInfo& page, const TIFFPixelConverter& converter) const {
    // The checks run in order, and the first failure found is the message returned.
    if (page.unequalBits) return "the TIFF page has samples of different sizes";
    if (!decodableCompression(page.compression))
      return "TIFF compression " + std::to_string(page.compression) + " is not supported";
    if (!converter.decodes())
      return "TIFF pages of photometric " + std::to_string(page.photometric) + " with " +
             std::to_string(page.samplesPerPixel) + " samples of " + std::to_string(page.bitsPerSample) +
             " bits are not supported";
    // An old-style JPEG page may have no strip offsets, because readOldJPEGPage reads it by its
    // own path.
    if (page.offsets.empty() && !isOldJPEGPage(page)) return "the TIFF page has no strips";
    if (page.compression == tiff_compression::LZW && !lzwDecompress()) return "no LZW decoder is available";
    // The JPEG chunk path decodes each chunk straight into the bitmap and has no way to combine
    // planes.
    if (page.compression == tiff_compression::JPEG && page.planes() > 1)
      return "JPEG-compressed TIFF pages in separate planes are not supported";
    // Tile sizes must be positive and plausible, and strips need a positive RowsPerStrip. This
    // also keeps ChunkReader's ceiling divisions by the chunk size from dividing by zero.
    if (page.tiled ? !plausibleChunk(page.tileWidth, page.width) || !plausibleChunk(page.tileLength, page.height)
                   : page.rowsPerStrip <= 0)
      return "the TIFF page has an invalid tile size";
    // This check is what lets ChunkReader dereference rowBytes without testing it.
    if (!TIFFPixelConverter::rowBytes(page, uint64_t(page.tiled ? page.tileWidth : page.width), page.samplesPerPixel))
      return "the TIFF page's rows are too large";
    return std::nullopt;
  }

  const TTIFFLZWDecompFunc& lzwDecompress() const {
    // The caller's LZW function takes precedence over the engine's default one.
    return params_.TIFF_LZWDecompFunc ? params_.TIFF_LZWDecompFunc : DefTIFF_LZWDECOMPFUNC();
  }

  // An allocation failure is reported as exceeding the size limit. For palette bitmaps, all 256
  // entries are set, and entries beyond the colour map are zero-initialised. The used count is the
  // colour map's size.
  bool allocate(const TIFFPixelConverter& converter, int width, int height) {
    if (!bitmap_.Allocate(width, height, converter.pixelFormat())) return progress_.failOverLimit(width, height), false;
    bitmap_.ColorProfile() = params_.InputICCProfile;  // none clears an earlier file's
    if (converter.pixelFormat() == ie8p) {
      for (int i = 0; i < 256; ++i) bitmap_.SetPalette(i, params_.ColorMap.size() > size_t(i) ? params_.ColorMap[size_t(i)] : TRGB{});
      bitmap_.SetPaletteUsed(int(params_.ColorMap.size()));
    }
    return true;
  }

  // Parameters are filled before any size or support check, so a preview or a refused page still
  // reports its dimensions and metadata.
  void readPage(const TIETIFFIFDReader& ifd, int64_t base) {
    const TIFFPageInfo page = readPageInfo(ifd);
    readMetadata(ifd);
    const TIFFPixelConverter converter(page, params_.NativePixelFormat, !options_.IgnoreAlpha);
    fillParams(ifd, page, converter);
    // When TIFF_GetTile is 0 or more on a tiled page, only that tile is read, and the bitmap is
    // one tile in size.
    const bool oneTile = page.tiled && params_.TIFF_GetTile >= 0;
    const int64_t width = oneTile ? page.tileWidth : page.width, height = oneTile ? page.tileLength : page.height;
    params_.Width = params_.OriginalWidth = int(std::clamp<int64_t>(width, 0, INT32_MAX));
    params_.Height = params_.OriginalHeight = int(std::clamp<int64_t>(height, 0, INT32_MAX));
    if (width <= 0 || height <= 0) return progress_.fail("the TIFF page has no pixels");
    // Both the output size and the full page size are limited, because the chunk grid is computed
    // from the full page even when only one tile is read.
    if (!withinPixelBudget(width, height) || !withinPixelBudget(page.width, page.height))
      return progress_.failOverLimit(width, height);
    if (const auto why = refusal(page, converter)) return progress_.fail(*why);
    if (options_.Preview) return;

    if (!allocate(converter, int(width), int(height))) return;
    TIEBitmap* alpha = converter.hasAlpha() ? bitmap_.AlphaChannel() : nullptr;
    // Rows no strip reaches show paper white (bilevel) or black; when every strip is there,
    // every row is written and the page is cleared only if the read fails.
    const bool jpeg = page.compression == tiff_compression::JPEG || isOldJPEGPage(page);
    // JPEG pages never count as complete, so their bitmap is always filled first.
    const bool complete = !jpeg && allChunksPresent(stream_, base, page);
    // A fill value of 1 makes a 1-bit bitmap white. Every other format starts at 0.
    const double empty = converter.pixelFormat() == ie1g ? 1 : 0;
    if (!complete) bitmap_.Fill(empty);
    progress_.startUnits(int(height));
    // Old-style JPEG takes its own path, except when reading a single tile, which goes through the
    // chunk reader.
    if (isOldJPEGPage(page) && !oneTile) {
      readOldJPEGPage(stream_, base, page, bitmap_, progress_);
    } else {
      readPageChunks(stream_, base, page, TIFFChunkTarget{bitmap_, alpha, converter}, lzwDecompress(), progress_,
                     oneTile ? params_.TIFF_GetTile : -1);
    }
    if (complete && progress_.aborted()) bitmap_.Fill(empty);
    // Orientation is applied only when enabled and the read was not aborted. When ApplyOrientation
    // makes a change, the orientation becomes 1 and the dimensions are taken from the bitmap,
    // since a rotation may swap them.
    if (params_.TIFF_EnableAdjustOrientation && !progress_.aborted() && ApplyOrientation(bitmap_, page.orientation)) {
      params_.SetTIFF_Orientation(1);
      params_.Width = params_.OriginalWidth = bitmap_.Width();
      params_.Height = params_.OriginalHeight = bitmap_.Height();
    }
  }

  TIEStream& stream_;
  TIEBitmap& bitmap_;
  TIOParams& params_;
  TProgressRec& progress_;
  const TIFFReadOptions& options_;
};

}  // namespace

// Returns the page count from ReadStream. Failures are reported through Progress.
int TIFFReadStream(TIEStream& Stream, TIEBitmap& Bitmap, TIOParams& IOParams, TProgressRec& Progress,
                   const TIFFReadOptions& Options) {
  return TTIFFReaderContext(Stream, Bitmap, IOParams, Progress, Options).ReadStream();
}

// Reads with default options apart from Preview, and discards the page count.
void TIFFReadFunction(TIEStream& Stream, TIEBitmap& Bitmap, TIOParams& IOParams, TProgressRec& Progress, bool Preview) {
  TIFFReadOptions options;
  options.Preview = Preview;
  TIFFReadStream(Stream, Bitmap, IOParams, Progress, options);
}

}  // namespace vm
