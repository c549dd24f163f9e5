#include "cli/format_details.h"

#include "io/file_types.h"

namespace vm::cli {
namespace {

using Details = std::vector<std::pair<std::string, std::string>>;

void jpegDetails(const TIOParams& params, Details& details) {
  static const char* const kColorSpaces[] = {"RGB", "grey", "YCbCr", "CMYK", "YCCK"};
  details.emplace_back("colour space", kColorSpaces[params.JPEG_ColorSpace]);
  details.emplace_back("progressive", params.JPEG_Progressive ? "yes" : "no");
  details.emplace_back("exif", params.EXIF_HasEXIFData ? "yes" : "no");
  if (params.EXIF_HasEXIFData) details.emplace_back("orientation", std::to_string(params.EXIF_Orientation));
  if (!params.InputICCProfile.IsEmpty())
    details.emplace_back("icc profile", std::to_string(params.InputICCProfile.Raw().size()) + " bytes");
  if (params.JPEG_WarningTot > 0) details.emplace_back("warnings", std::to_string(params.JPEG_WarningTot));
}

}  // namespace

std::vector<std::pair<std::string, std::string>> formatDetails(const TIOParams& params) {
  std::vector<std::pair<std::string, std::string>> details;
  switch (params.FileType) {
    case ioPXM:
      for (const auto& comment : params.PXM_Comments) details.emplace_back("comment", comment);
      break;
    case ioJPEG: jpegDetails(params, details); break;
    case ioPNG: {
      const TRGB bg = params.PNG_Background;
      details.emplace_back("interlaced", params.PNG_Interlaced ? "yes" : "no");
      details.emplace_back("background", std::to_string(bg.r) + "," + std::to_string(bg.g) + "," + std::to_string(bg.b));
      for (size_t i = 0; i < params.PNG_TextKeys.size() && i < params.PNG_TextValues.size(); ++i)
        details.emplace_back("text", params.PNG_TextKeys[i] + ": " + params.PNG_TextValues[i]);
      break;
    }
    case ioGIF: {
      static const char* const kDisposal[] = {"none", "keep", "background", "previous"};
      details.emplace_back("screen", std::to_string(params.GIF_WinWidth) + " x " + std::to_string(params.GIF_WinHeight));
      details.emplace_back("frame", std::to_string(params.GIF_ImageIndex) + " of " + std::to_string(params.GIF_ImageCount));
      details.emplace_back("delay", std::to_string(params.GIF_DelayTime * 10) + " ms");
      details.emplace_back("disposal", kDisposal[params.GIF_Action & 3]);
      if (params.GIF_FlagTranspColor) {
        const TRGB c = params.GIF_TranspColor;
        details.emplace_back("transparent", std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b));
      }
      for (const auto& comment : params.GIF_Comments) details.emplace_back("comment", comment);
      break;
    }
    default: break;
  }
  return details;
}

}  // namespace vm::cli
