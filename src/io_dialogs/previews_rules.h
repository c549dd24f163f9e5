// The format parameters dialog without a window: the working values of its simplified pages,
// taken from and stored into the engine's parameters, the rules that tie the TIFF page's
// compression and colours together, the quality box's clamping and the size texts.
#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "io/format_registry.h"
#include "io/io_params.h"

namespace vm {

class TIEBitmap;

// Entries of the colour lists, by page.
enum TPreviewTIFFColors { tcBW, tc16, tc256, tc16M };
enum TPreviewBMPColors { bcBW, bc16, bc256, bc16M, bc16M32 };  // PCX has the first four
enum TPreviewPNGColors { pcBW, pc256, pc16M };                 // PNG and Targa

// The values the simplified pages change; everything else stays as the parameters hold it.
struct TPreviewWork {
  int JPEG_Quality = 80;
  TIOTIFFCompression TIFF_Compression = ioTIFF_UNCOMPRESSED;  // one of the list's entries
  TIOTIFFPhotometInterpret TIFF_PhotometInterpret = ioTIFF_RGB;
  TPreviewTIFFColors TIFF_Colors = tc16M;
  int GIF_ColorsEntry = 7;  // bits per sample - 1
  TIOBMPCompression BMP_Compression = ioBMP_UNCOMPRESSED;
  TPreviewBMPColors BMP_Colors = bc16M;
  TIOPCXCompression PCX_Compression = ioPCX_RLE;
  TPreviewBMPColors PCX_Colors = bc16M;
  TPreviewPNGColors PNG_Colors = pc16M;
  TPreviewPNGColors TGA_Colors = pc16M;
  bool TGA_Compressed = true;
  int WEBP_Quality = 80;
  bool WEBP_Lossless = false;
  int AVIF_Quality = 60;
  int AVIF_Speed = 6;
  int JXL_Quality = 90;  // as the distance of that quality
  bool JXL_Lossless = false;
};

// The TIFF compression list, in order; LZW only when an LZW encoder is available.
std::vector<TIOTIFFCompression> tiffCompressionEntries(bool withLZW);
QString tiffCompressionText(TIOTIFFCompression compression);
bool isCCITT(TIOTIFFCompression compression);

TPreviewWork workFromParams(const TIOParams& params, bool withLZW);
// The TIFF page's choices with their consequences on the other list.
void chooseTIFFCompression(TPreviewWork& work, TIOTIFFCompression compression);
void chooseTIFFColors(TPreviewWork& work, TPreviewTIFFColors colors);
// Writes a page's values (and its FileType) into `params`; other pages' fields stay.
void storeWork(TPreviewParams page, const TPreviewWork& work, TIOParams& params);

// The page of a file type (ppNone for formats without one).
TPreviewParams pageOfFileType(int fileType);
int fileTypeOfPage(TPreviewParams page);

// The quality box's number: 50 when the text is not a number, then clamped to 0..100.
int qualityFromText(const QString& text);

QString originalSizeText(int64_t bytes, const QLocale& locale = QLocale());
QString compressedSizeText(int64_t bytes, const QLocale& locale = QLocale());

// The result view's imitation of a colour reduction: at most `colors` colours (2..256), each
// pixel mapped to its palette entry; ie24RGB afterwards.
void reduceColors(TIEBitmap& bitmap, int colors);

}  // namespace vm
