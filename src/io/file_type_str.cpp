/*
 * Builds a format's display line, "<full name> (<EXTENSION> <detail>)". The name and extension
 * come from the registry row for params.FileType. The detail comes from fields of that format's
 * parameters, such as colour space, interlacing, compression, bit depth or camera name. The detail
 * is left out when empty.
 */
#include <cctype>
#include <iterator>
#include <string>

#include "io/file_types.h"
#include "io/image_io.h"

namespace vm {
namespace {

// The detail a format adds to its description (compression, version...), "" when none.
std::string fileTypeDetail(const TIOParams& params) {
  switch (params.FileType) {
    case ioJPEG: {
      static const char* const kColorSpaces[] = {"", "Gray Scale", "YCbCr", "CMYK", "YCbCrK"};  // RGB: none
      // Index 0 is RGB, which gives an empty detail.
      return kColorSpaces[params.JPEG_ColorSpace];
    }
    case ioPNG: return params.PNG_Interlaced ? "Interlaced" : "";
    case ioGIF: return params.GIF_Interlaced ? "Interlaced" : "";
    case ioBMP: {
      static const char* const kVersions[] = {"v1", "v3", "OS/2 v1", "OS/2 v2", "v4", "v5"};  // by TIOBMPVersion
      return kVersions[params.BMP_Version];
    }
    case ioPCX: return params.PCX_Compression == ioPCX_UNCOMPRESSED ? "Uncompressed" : "";
    case ioTGA: return params.TGA_Compressed ? "Compressed" : "Uncompressed";
    case ioTIFF: {
      static const char* const kCompressions[] = {"Uncompressed", "Huffman", "Group 3 Fax", "Group 3 Fax 2D",
                                                  "Group 4 Fax",  "LZW",     "Jpeg v5",     "Jpeg",
                                                  "PackBits RLE", "ZIP",     "Deflate"};
      const int c = params.TIFF_Compression;
      // Compression codes outside the table give no detail instead of reading past it.
      return c >= 0 && c < int(std::size(kCompressions)) ? kCompressions[c] : "";
    }
    // An animated WebP is called Animated whether or not it is lossless.
    case ioWEBP: return params.WEBP_Animated ? "Animated" : params.WEBP_Lossless ? "Lossless" : "";
    case ioJXL: return params.JXL_Lossless ? "Lossless" : "";
    case ioAVIF:
    // Only depths above 8 are shown; for example, 10 gives "10-bit".
    case ioHEIF: return params.BitsPerSample > 8 ? std::to_string(params.BitsPerSample) + "-bit" : "";
    case ioRAW: {
      // The camera's name when it is short enough for the line.
      const size_t first = params.RAW_Camera.find_first_not_of(' '), last = params.RAW_Camera.find_last_not_of(' ');
      // Spaces are trimmed at both ends. A name of only spaces, or an empty one, gives "".
      const std::string camera = first == std::string::npos ? "" : params.RAW_Camera.substr(first, last - first + 1);
      // Names longer than 15 characters are dropped.
      return camera.size() <= 15 ? camera : "";
    }
    default: return {};
  }
}

}  // namespace

std::string GetFileTypeStr(const TIOParams& params) {
  const TIEFileFormatInfo* row = IEFileFormats().byCode(params.FileType);
  // A code missing from the registry gives an empty string.
  if (!row) return {};
  std::string extension = row->SuitableExtension;
  for (auto& c : extension) c = char(std::toupper(static_cast<unsigned char>(c)));
  const std::string detail = fileTypeDetail(params);
  // For example, extension "png" with interlacing gives "<FullName> (PNG Interlaced)". With no
  // detail it gives "<FullName> (PNG)".
  return row->FullName + " (" + extension + (detail.empty() ? "" : " " + detail) + ")";
}

}  // namespace vm
