/*
 * Turns the parameters a reader filled in into label and value text pairs for one file's format,
 * choosing the fields by FileType. formatDetails handles the older formats itself or through one
 * helper each, and passes every other type to modernDetails. modernDetails adds the shared frame
 * and profile lines only for the types it lists. Labels can repeat, as with several "comment" or
 * "text" pairs, and the pairs keep the order in which they are added.
 */
#include "cli/format_details.h"

#include <cstdio>

#include "io/file_types.h"

namespace vm::cli {
namespace {

using Details = std::vector<std::pair<std::string, std::string>>;

void jpegDetails(const TIOParams& params, Details& details) {
  static const char* const kColorSpaces[] = {"RGB", "grey", "YCbCr", "CMYK", "YCCK"};
  details.emplace_back("colour space", kColorSpaces[params.JPEG_ColorSpace]);
  details.emplace_back("progressive", params.JPEG_Progressive ? "yes" : "no");
  details.emplace_back("exif", params.EXIF_HasEXIFData ? "yes" : "no");
  // The orientation is listed only when the file has EXIF data.
  if (params.EXIF_HasEXIFData) details.emplace_back("orientation", std::to_string(params.EXIF_Orientation));
  if (!params.InputICCProfile.IsEmpty())
    details.emplace_back("icc profile", std::to_string(params.InputICCProfile.Raw().size()) + " bytes");
  // Warnings are listed only when the decoder counted at least one.
  if (params.JPEG_WarningTot > 0) details.emplace_back("warnings", std::to_string(params.JPEG_WarningTot));
}

// A ratio as people write it: 2.2, 1, 1.333.
std::string ratioText(double value) {
  char text[32];
  // %.4g keeps four significant digits and drops trailing zeros: 2.2 prints "2.2", 1.0 prints "1"
  // and 4/3 prints "1.333".
  std::snprintf(text, sizeof text, "%.4g", value);
  return text;
}

std::string rgbText(TRGB c) { return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b); }

void iconDetails(const TIOParams& params, Details& details) {
  // Stops at whichever comes first: the end of the size list, the image count, or an entry with
  // zero width. An icon with three images and four sizes lists three.
  for (size_t i = 0; i < params.ICO_Sizes.size() && i < size_t(params.ImageCount()) && params.ICO_Sizes[i].cx > 0; ++i)
    details.emplace_back("image " + std::to_string(i), std::to_string(params.ICO_Sizes[i].cx) + " x " +
                                                           std::to_string(params.ICO_Sizes[i].cy) + ", " +
                                                           std::to_string(params.ICO_BitCount[i]) + " bits");
}

void targaDetails(const TIOParams& params, Details& details) {
  // Empty Targa strings are left out. The origin, key colour, aspect ratio and gamma are always
  // listed.
  if (!params.TGA_Descriptor.empty()) details.emplace_back("id", params.TGA_Descriptor);
  if (!params.TGA_Author.empty()) details.emplace_back("author", params.TGA_Author);
  if (!params.TGA_ImageName.empty()) details.emplace_back("job name", params.TGA_ImageName);
  details.emplace_back("origin", std::to_string(params.TGA_XPos) + "," + std::to_string(params.TGA_YPos));
  details.emplace_back("key colour", rgbText(params.TGA_Background));
  details.emplace_back("aspect ratio", ratioText(params.TGA_AspectRatio));
  details.emplace_back("gamma", ratioText(params.TGA_Gamma));
}

void tiffDetails(const TIOParams& params, Details& details) {
  static const char* const kCompressions[] = {"none", "CCITT modified Huffman", "CCITT group 3", "CCITT group 3 2-D",
                                              "CCITT group 4", "LZW", "old-style JPEG", "JPEG", "PackBits",
                                              "Deflate", "Deflate (Adobe)", "unknown"};
  static const char* const kPhotometrics[] = {"white is zero", "black is zero", "RGB", "palette",
                                              "transparency mask", "CMYK", "YCbCr", "CIE L*a*b*"};
  static const char* const kOrientations[] = {"", "top-left", "top-right", "bottom-right", "bottom-left",
                                              "left-top", "right-top", "right-bottom", "left-bottom"};
  // The index counts from zero and the text from one, so index 0 of 2 prints "1 of 2".
  details.emplace_back("page", std::to_string(params.TIFF_ImageIndex + 1) + " of " + std::to_string(params.TIFF_ImageCount));
  details.emplace_back("compression", kCompressions[params.TIFF_Compression]);
  details.emplace_back("photometric", kPhotometrics[params.TIFF_PhotometInterpret]);
  const int o = params.TIFF_Orientation();
  // Values 1 to 8 get their name in brackets, so 6 prints "6 (right-top)". Any other value prints
  // only the number.
  details.emplace_back("orientation", std::to_string(o) + (o >= 1 && o <= 8 ? std::string(" (") + kOrientations[o] + ")" : ""));
  details.emplace_back("byte order", std::string(params.TIFF_ByteOrder == ioLittleEndian ? "little-endian" : "big-endian") +
                                         (params.TIFF_BigTIFF ? ", BigTIFF" : ""));
  // Only separate planes get a line; the chunky layout is left out.
  if (params.TIFF_PlanarConf == 2) details.emplace_back("planes", "separate");
  details.emplace_back("exif", params.EXIF_HasEXIFData ? "yes" : "no");
  if (!params.InputICCProfile.IsEmpty())
    details.emplace_back("icc profile", std::to_string(params.InputICCProfile.Raw().size()) + " bytes");
  if (!params.TIFF_ImageDescription.empty()) details.emplace_back("description", params.TIFF_ImageDescription);
}

// The frame read and its delay, for files that animate.
void frameDetails(const TIOParams& params, Details& details) {
  // A single image gets no frame or delay lines.
  if (params.ImageCount() <= 1) return;
  // Unlike the TIFF page, the frame is printed as stored from zero, so the first of 3 reads "0 of
  // 3".
  details.emplace_back("frame", std::to_string(params.ImageIndex()) + " of " + std::to_string(params.ImageCount()));
  // The delay is kept in tens of milliseconds, so 7 prints "70 ms".
  details.emplace_back("delay", std::to_string(params.GIF_DelayTime * 10) + " ms");
}

void profileDetails(const TIOParams& params, Details& details) {
  if (!params.InputICCProfile.IsEmpty())
    details.emplace_back("icc profile", std::to_string(params.InputICCProfile.Raw().size()) + " bytes");
  // A present EXIF block is listed here, but its absence gets no line, unlike the JPEG and TIFF
  // lists.
  if (params.EXIF_HasEXIFData) details.emplace_back("exif", "yes");
}

void modernDetails(const TIOParams& params, Details& details) {
  switch (params.FileType) {
    case ioWEBP:
      details.emplace_back("compression", params.WEBP_Lossless ? "lossless" : "lossy");
      // A loop count of 0 prints "for ever"; any other count prints as a number.
      if (params.WEBP_Animated) details.emplace_back("loops", params.WEBP_LoopCount == 0 ? "for ever" : std::to_string(params.WEBP_LoopCount));
      break;
    case ioAVIF:
      details.emplace_back("colour description", std::to_string(params.AVIF_ColorPrimaries) + "/" +
                                                     std::to_string(params.AVIF_TransferCharacteristics) + "/" +
                                                     std::to_string(params.AVIF_MatrixCoefficients));
      break;
    case ioJXL:
      details.emplace_back("compression", params.JXL_Lossless ? "lossless" : "lossy");
      if (params.JXL_HasJPEGReconstruction) details.emplace_back("jpeg reconstruction", "yes");
      break;
    case ioRAW:
      details.emplace_back("camera", params.RAW_Camera);
      details.emplace_back("picture", params.RAW_IsPreview ? "embedded preview" : "developed");
      details.emplace_back("sensor size", std::to_string(params.OriginalWidth) + " x " + std::to_string(params.OriginalHeight));
      break;
    // HEIF has no lines of its own but still gets the frame and profile lines below.
    case ioHEIF: break;
    case ioSVG:
      details.emplace_back("drawing size", std::to_string(params.OriginalWidth) + " x " + std::to_string(params.OriginalHeight));
      break;
    // Types not listed here return before the shared lines, so formatDetails gives them an empty
    // list.
    default: return;
  }
  frameDetails(params, details);
  profileDetails(params, details);
}

}  // namespace

std::vector<std::pair<std::string, std::string>> formatDetails(const TIOParams& params) {
  std::vector<std::pair<std::string, std::string>> details;
  switch (params.FileType) {
    case ioPXM:
      // One pair per comment, and none when the file has no comments.
      for (const auto& comment : params.PXM_Comments) details.emplace_back("comment", comment);
      break;
    case ioJPEG: jpegDetails(params, details); break;
    case ioTIFF: tiffDetails(params, details); break;
    case ioPNG: {
      const TRGB bg = params.PNG_Background;
      details.emplace_back("interlaced", params.PNG_Interlaced ? "yes" : "no");
      details.emplace_back("background", std::to_string(bg.r) + "," + std::to_string(bg.g) + "," + std::to_string(bg.b));
      // Keys and values are paired by position. Entries past the end of the shorter list are
      // dropped.
      for (size_t i = 0; i < params.PNG_TextKeys.size() && i < params.PNG_TextValues.size(); ++i)
        details.emplace_back("text", params.PNG_TextKeys[i] + ": " + params.PNG_TextValues[i]);
      break;
    }
    case ioGIF: {
      static const char* const kDisposal[] = {"none", "keep", "background", "previous"};
      details.emplace_back("screen", std::to_string(params.GIF_WinWidth) + " x " + std::to_string(params.GIF_WinHeight));
      // The GIF frame index is printed as stored, so the first frame shows as 0.
      details.emplace_back("frame", std::to_string(params.GIF_ImageIndex) + " of " + std::to_string(params.GIF_ImageCount));
      details.emplace_back("delay", std::to_string(params.GIF_DelayTime * 10) + " ms");
      // Only the two low bits of GIF_Action choose the name, so 1 and 5 both print "keep".
      details.emplace_back("disposal", kDisposal[params.GIF_Action & 3]);
      // The transparent colour is listed only when the file flags one.
      if (params.GIF_FlagTranspColor) {
        const TRGB c = params.GIF_TranspColor;
        details.emplace_back("transparent", std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b));
      }
      for (const auto& comment : params.GIF_Comments) details.emplace_back("comment", comment);
      break;
    }
    // Any compression value other than RLE prints "none".
    case ioBMP: details.emplace_back("compression", params.BMP_Compression == ioBMP_RLE ? "RLE" : "none"); break;
    case ioICO: iconDetails(params, details); break;
    case ioCUR:
      details.emplace_back("hot spot", std::to_string(params.CUR_XHotSpot) + "," + std::to_string(params.CUR_YHotSpot));
      break;
    case ioPCX:
      details.emplace_back("version", std::to_string(params.PCX_Version));
      details.emplace_back("compression", params.PCX_Compression == ioPCX_RLE ? "RLE" : "none");
      break;
    case ioTGA: targaDetails(params, details); break;
    default: modernDetails(params, details); break;
  }
  return details;
}

}  // namespace vm::cli
