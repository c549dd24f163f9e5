#include <cctype>

#include "io/file_types.h"
#include "io/image_io.h"

namespace vm {
namespace {

// The detail a format adds to its description (compression, version...), "" when none.
std::string fileTypeDetail(const TIOParams& params) {
  switch (params.FileType) {
    case ioJPEG: {
      static const char* const kColorSpaces[] = {"", "Gray Scale", "YCbCr", "CMYK", "YCbCrK"};  // RGB: none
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
    default: return {};
  }
}

}  // namespace

std::string GetFileTypeStr(const TIOParams& params) {
  const TIEFileFormatInfo* row = IEFileFormats().byCode(params.FileType);
  if (!row) return {};
  std::string extension = row->SuitableExtension;
  for (auto& c : extension) c = char(std::toupper(static_cast<unsigned char>(c)));
  const std::string detail = fileTypeDetail(params);
  return row->FullName + " (" + extension + (detail.empty() ? "" : " " + detail) + ")";
}

}  // namespace vm
