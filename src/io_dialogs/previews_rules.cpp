/*
 * Converts between the engine's TIOParams and the TPreviewWork values that the simplified format
 * pages edit. It also maps pages to file types, formats the dialog's numbers and reduces a
 * bitmap's colours. workFromParams fills every page's values at once. chooseTIFFCompression and
 * chooseTIFFColors keep the TIFF page's two lists consistent as the user changes them. storeWork
 * writes back only the chosen page's fields and its FileType. Colour choices are enum entries that
 * index the depth tables below, so each table's order must follow its enum.
 */
#include "io_dialogs/previews_rules.h"

#include <algorithm>
#include <array>

#include "image/bitmap.h"
#include "image/quantizer.h"
#include "io/file_types.h"

namespace vm {
namespace {

// Bits x samples of a colour entry; BMP and PCX share one list, PNG and Targa another.
struct Depth {
  // bits is BitsPerSample and samples is SamplesPerPixel, as setDepth writes them.
  int bits, samples;
};
// Indexed by TPreviewTIFFColors, so tcBW gives 1 x 1 and tc16 gives 4 x 1; entries must stay in
// the enum's order.
constexpr Depth kTIFFDepth[] = {{1, 1}, {4, 1}, {8, 1}, {8, 3}};
// Indexed by TPreviewBMPColors; the last two entries are both written as 8 x 3.
constexpr Depth kBMPDepth[] = {{1, 1}, {4, 1}, {8, 1}, {8, 3}, {8, 3}};
// Indexed by TPreviewPNGColors: pcBW, pc256, pc16M.
constexpr Depth kPNGDepth[] = {{1, 1}, {8, 1}, {8, 3}};

void setDepth(TIOParams& params, Depth depth) {
  params.BitsPerSample = depth.bits;
  params.SamplesPerPixel = depth.samples;
}

// More than one sample always counts as true colour; then 1 bit gives BW, 2 to 4 bits give 16 and
// anything else gives 256. For example, 2 x 1 gives tc16 and 16 x 1 gives tc256.
TPreviewTIFFColors tiffColorsOf(int bits, int samples) {
  if (samples > 1) return tc16M;
  if (bits == 1) return tcBW;
  return bits >= 2 && bits <= 4 ? tc16 : tc256;
}

// Only the exact palette depths 1, 4 and 8 with one sample match. Three samples count as 16M when
// anyTrueColorDepth is set or bits is 5 or 8. Any other combination, such as 2 x 1 or 8 x 4, falls
// back to BW.
TPreviewBMPColors paletteColorsOf(int bits, int samples, bool anyTrueColorDepth) {
  if (samples == 1) {
    if (bits == 1) return bcBW;
    if (bits == 4) return bc16;
    if (bits == 8) return bc256;
  }
  if (samples == 3 && (anyTrueColorDepth || bits == 5 || bits == 8)) return bc16M;
  return bcBW;
}

// Any single-sample depth other than 1, such as 4 x 1, shows as 256.
TPreviewPNGColors pngColorsOf(int bits, int samples) {
  if (samples > 1) return pc16M;
  return bits == 1 ? pcBW : pc256;
}

QString groupedNumber(int64_t n, const QLocale& locale) { return locale.toString(qlonglong(n)); }

}  // namespace

// The order here is the combo box's order: without LZW there are 8 entries, and with it LZW is the
// sixth of 9.
std::vector<TIOTIFFCompression> tiffCompressionEntries(bool withLZW) {
  std::vector<TIOTIFFCompression> entries{ioTIFF_UNCOMPRESSED, ioTIFF_CCITT1D, ioTIFF_G3FAX1D, ioTIFF_G3FAX2D,
                                          ioTIFF_G4FAX};
  if (withLZW) entries.push_back(ioTIFF_LZW);
  entries.insert(entries.end(), {ioTIFF_JPEG, ioTIFF_PACKBITS, ioTIFF_ZIP});
  return entries;
}

QString tiffCompressionText(TIOTIFFCompression compression) {
  switch (compression) {
    case ioTIFF_CCITT1D: return "CCITT1D";
    case ioTIFF_G3FAX1D: return "G3Fax1D";
    case ioTIFF_G3FAX2D: return "G3Fax2D";
    case ioTIFF_G4FAX: return "G4Fax";
    case ioTIFF_LZW: return "LZW";
    case ioTIFF_JPEG: return "JPEG";
    case ioTIFF_PACKBITS: return "Packbits";
    case ioTIFF_ZIP: return "ZIP";
    // Uncompressed and any value not named above share this text.
    default: return "Uncompressed";
  }
}

bool isCCITT(TIOTIFFCompression c) {
  return c == ioTIFF_CCITT1D || c == ioTIFF_G3FAX1D || c == ioTIFF_G3FAX2D || c == ioTIFF_G4FAX;
}

TPreviewWork workFromParams(const TIOParams& params, bool withLZW) {
  TPreviewWork work;
  work.JPEG_Quality = params.JPEG_Quality;

  const auto entries = tiffCompressionEntries(withLZW);
  // A stored compression missing from the list, such as LZW when withLZW is false, becomes
  // uncompressed, so the page always has a matching entry.
  const bool listed = std::find(entries.begin(), entries.end(), params.TIFF_Compression) != entries.end();
  work.TIFF_Compression = listed ? params.TIFF_Compression : ioTIFF_UNCOMPRESSED;
  work.TIFF_PhotometInterpret = params.TIFF_PhotometInterpret;
  // The compression decides the colours first, as chooseTIFFCompression does; only the other
  // compressions derive them from the depth.
  work.TIFF_Colors = isCCITT(work.TIFF_Compression)        ? tcBW
                     : work.TIFF_Compression == ioTIFF_JPEG ? tc16M
                                                            : tiffColorsOf(params.BitsPerSample, params.SamplesPerPixel);

  // BitsPerSample 8 gives entry 7 and 0 gives 0; storeWork writes entry + 1, so the stored range
  // is 1 to 8.
  work.GIF_ColorsEntry = std::clamp(params.BitsPerSample - 1, 0, 7);
  work.BMP_Compression = params.BMP_Compression;
  work.BMP_Colors = paletteColorsOf(params.BitsPerSample, params.SamplesPerPixel, false);
  work.PCX_Compression = params.PCX_Compression;
  work.PCX_Colors = paletteColorsOf(params.BitsPerSample, params.SamplesPerPixel, true);
  work.PNG_Colors = pngColorsOf(params.BitsPerSample, params.SamplesPerPixel);
  // Targa has no reader of its own and takes PNG's colour mapping.
  work.TGA_Colors = work.PNG_Colors;
  work.TGA_Compressed = params.TGA_Compressed;
  work.WEBP_Quality = std::clamp(params.WEBP_Quality, 0, 100);
  work.WEBP_Lossless = params.WEBP_Lossless;
  work.AVIF_Quality = std::clamp(params.AVIF_Quality, 0, 100);
  work.AVIF_Speed = std::clamp(params.AVIF_Speed, 0, 10);
  work.JXL_Quality = JXLQualityOfDistance(params.JXL_Distance);
  work.JXL_Lossless = params.JXL_Lossless;
  return work;
}

// Compressions other than CCITT and JPEG leave the colours and photometric interpretation as they
// were.
void chooseTIFFCompression(TPreviewWork& work, TIOTIFFCompression compression) {
  work.TIFF_Compression = compression;
  if (isCCITT(compression)) {
    work.TIFF_Colors = tcBW;
    work.TIFF_PhotometInterpret = ioTIFF_BLACKISZERO;
  } else if (compression == ioTIFF_JPEG) {
    work.TIFF_Colors = tc16M;
    work.TIFF_PhotometInterpret = ioTIFF_YCBCR;
  }
}

void chooseTIFFColors(TPreviewWork& work, TPreviewTIFFColors colors) {
  work.TIFF_Colors = colors;
  // Here the colour choice wins over the compression: choosing 256 colours under G4Fax, or 16
  // colours under JPEG, resets the compression to uncompressed.
  const bool faxNeedsOneBit = isCCITT(work.TIFF_Compression) && colors != tcBW;
  const bool jpegNeedsDepth = work.TIFF_Compression == ioTIFF_JPEG && colors != tc256 && colors != tc16M;
  if (faxNeedsOneBit || jpegNeedsDepth) work.TIFF_Compression = ioTIFF_UNCOMPRESSED;
}

void storeWork(TPreviewParams page, const TPreviewWork& work, TIOParams& params) {
  switch (page) {
    case ppJPEG:
      params.JPEG_Quality = work.JPEG_Quality;
      break;
    case ppTIFF:
      params.TIFF_Compression = work.TIFF_Compression;
      params.TIFF_PhotometInterpret = work.TIFF_PhotometInterpret;
      setDepth(params, kTIFFDepth[work.TIFF_Colors]);
      break;
    case ppGIF:
      // Only BitsPerSample is written for GIF; SamplesPerPixel keeps its value.
      params.BitsPerSample = work.GIF_ColorsEntry + 1;
      break;
    case ppBMP:
      params.BMP_Compression = work.BMP_Compression;
      setDepth(params, kBMPDepth[work.BMP_Colors]);
      break;
    case ppPCX:
      params.PCX_Compression = work.PCX_Compression;
      setDepth(params, kBMPDepth[work.PCX_Colors]);
      break;
    case ppPNG:
      setDepth(params, kPNGDepth[work.PNG_Colors]);
      break;
    case ppTGA:
      params.TGA_Compressed = work.TGA_Compressed;
      setDepth(params, kPNGDepth[work.TGA_Colors]);
      break;
    case ppWEBP:
      params.WEBP_Quality = work.WEBP_Quality;
      params.WEBP_Lossless = work.WEBP_Lossless;
      break;
    case ppAVIF:
      params.AVIF_Quality = work.AVIF_Quality;
      params.AVIF_Speed = work.AVIF_Speed;
      break;
    case ppJXL:
      params.JXL_Distance = JXLDistanceOfQuality(work.JXL_Quality);
      params.JXL_Lossless = work.JXL_Lossless;
      break;
    default:
      // Pages not listed above return before FileType is written, so params stays untouched.
      return;
  }
  params.FileType = fileTypeOfPage(page);
}

TPreviewParams pageOfFileType(int fileType) {
  switch (fileType) {
    case ioTIFF: return ppTIFF;
    case ioGIF: return ppGIF;
    case ioJPEG: return ppJPEG;
    case ioPCX: return ppPCX;
    case ioBMP: return ppBMP;
    case ioPNG: return ppPNG;
    case ioTGA: return ppTGA;
    case ioWEBP: return ppWEBP;
    case ioAVIF: return ppAVIF;
    case ioJXL: return ppJXL;
    default: return ppNone;
  }
}

int fileTypeOfPage(TPreviewParams page) {
  // Indexed by the page's enum value; slots 0 and 8 hold 0, and out-of-range pages also give 0.
  constexpr std::array<int, 12> kTypes{0, ioTIFF, ioGIF, ioJPEG, ioPCX, ioBMP, ioPNG, ioTGA, 0, ioWEBP, ioAVIF, ioJXL};
  return page < int(kTypes.size()) ? kTypes[page] : 0;
}

int qualityFromText(const QString& text) {
  bool ok = false;
  const int n = text.trimmed().toInt(&ok);
  // For example, " 120 " gives 100, "-5" gives 0 and "abc" gives 50.
  return std::clamp(ok ? n : 50, 0, 100);
}

QString originalSizeText(int64_t bytes, const QLocale& locale) {
  // Below 100 KB the exact count is shown; for example, 102399 reads as "102,399 bytes" in an
  // English locale and 102400 as "100 KB".
  if (bytes < 102400) return groupedNumber(bytes, locale) + " bytes";
  return groupedNumber(bytes / 1024, locale) + " KB";
}

QString compressedSizeText(int64_t bytes, const QLocale& locale) {
  constexpr int64_t kKB = 1024, kMB = kKB * 1024, kGB = kMB * 1024;
  if (bytes < kKB) return groupedNumber(bytes, locale) + " bytes";
  // Below 10 MB the size is whole kilobytes, truncated by the integer division.
  if (bytes < 10 * kMB) return groupedNumber(bytes / kKB, locale) + " KB";
  const bool giga = bytes >= kGB;
  // Two decimals, then trailing zeros and a bare decimal point are stripped: exactly 15 MB gives
  // "15.00", then "15.", then "15 MB", and 10.5 MB gives "10.5 MB".
  QString number = locale.toString(double(bytes) / double(giga ? kGB : kMB), 'f', 2);
  const QString point = locale.decimalPoint();
  while (number.endsWith('0')) number.chop(1);
  if (number.endsWith(point)) number.chop(point.size());
  return number + (giga ? " GB" : " MB");
}

void reduceColors(TIEBitmap& bitmap, int colors) {
  // Converting first makes the GetPPixels_ie24RGB access below valid for every pixel.
  bitmap.SetPixelFormat(ie24RGB);
  // The colour count is clamped, so 1 asks for 2 entries and 1000 for 256.
  std::vector<TRGB> palette(size_t(std::clamp(colors, 2, 256)));
  const TIEQuantizer quantizer(bitmap, palette, int(palette.size()));
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x) {
      TRGB* pixel = bitmap.GetPPixels_ie24RGB(x, y);
      const int index = quantizer.GetRGBIndex(*pixel);
      // Only an index inside the palette replaces the pixel; any other index leaves it unchanged.
      if (index >= 0 && index < int(palette.size())) *pixel = palette[size_t(index)];
    }
}

}  // namespace vm
