/*
 * Keeps one table of file formats for the whole program. The constructor fills rows_ with the
 * built-in formats in listing order and only then passes the registry to installBuiltinCodecs.
 * IEFileFormats hands out a single instance, built on first use. Every lookup walks rows_ from the
 * start, so the first row with a matching code or extension wins. Because add appends, an added
 * row never shadows an earlier row that claims the same extension.
 */
#include "io/format_registry.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "io/builtin_codecs.h"
#include "io/file_types.h"

namespace vm {
namespace {

std::string upper(std::string_view s) {
  std::string out(s);
  // The cast to unsigned char keeps bytes above 127 out of the negative range that std::toupper
  // does not accept.
  for (auto& c : out) c = char(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (auto& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

TIEFileFormatInfo row(int code, const char* name, const char* extensions, const char* suitable,
                      TPreviewParams page = ppNone) {
  TIEFileFormatInfo info;
  info.FileType = code;
  info.FullName = name;
  info.Extensions = extensions;
  info.SuitableExtension = suitable;
  info.DialogPage = page;
  return info;
}

}  // namespace

std::string upperExtension(const std::filesystem::path& path) {
  std::string ext = path.extension().string();
  // extension() keeps the dot, so "photo.jpeg" gives ".jpeg" and then "JPEG", and "a.tar.gz" gives
  // "GZ"; a name such as ".profile" has no extension and gives "".
  return ext.empty() ? ext : upper(ext.substr(1));
}

std::vector<std::string> TIEFileFormatInfo::extensionList() const {
  std::vector<std::string> list;
  size_t start = 0;
  while (start < Extensions.size()) {
    size_t end = Extensions.find(';', start);
    if (end == std::string::npos) end = Extensions.size();
    // Empty pieces are skipped: "TIF;;TIFF;" gives TIF and TIFF, and the Raw Bitmap row's "" gives
    // an empty list, so no extension ever finds that row.
    if (end > start) list.push_back(Extensions.substr(start, end - start));
    start = end + 1;
  }
  return list;
}

FormatRegistry::FormatRegistry() {
  rows_ = {
      row(ioTIFF, "TIFF Image", "TIF;TIFF;FAX;G3N;G3F;XIF", "tiff", ppTIFF),
      row(ioGIF, "GIF Image", "GIF", "gif", ppGIF),
      row(ioJPEG, "JPEG Image", "JPG;JPEG;JPE;JIF", "jpeg", ppJPEG),
      row(ioPCX, "PaintBrush", "PCX", "pcx", ppPCX),
      row(ioBMP, "Windows Bitmap", "BMP;DIB;RLE", "bmp", ppBMP),
      row(ioBMPRAW, "Raw Bitmap", "", ""),
      row(ioICO, "Windows Icon", "ICO", "ico"),
      row(ioCUR, "Windows Cursor", "CUR", "cur"),
      row(ioPNG, "Portable Network Graphics", "PNG", "png", ppPNG),
      row(ioDICOM, "DICOM Medical Image", "DCM;DIC;DICOM;V2", "dicom"),
      row(ioWMF, "Windows Metafile", "WMF", "wmf"),
      row(ioEMF, "Enhanced Windows Metafile", "EMF", "emf"),
      row(ioTGA, "Targa Image", "TGA;TARGA;VDA;ICB;VST;PIX", "targa", ppTGA),
      row(ioPXM, "Portable Pixmap, Graymap, Bitmap", "PXM;PPM;PGM;PBM", "pxm"),
      row(ioWBMP, "Wireless Bitmap", "WBMP", "wbmp"),
      row(ioJP2, "JPEG2000", "JP2", "jp2", ppJ2000),
      row(ioJ2K, "JPEG2000 Code Stream", "J2K;JPC;J2C", "j2k", ppJ2000),
      row(ioPS, "PostScript", "PS;EPS", "eps"),
      row(ioPDF, "Adobe PDF", "PDF", "pdf"),
      row(ioDCX, "Multipage PCX", "DCX", "dcx", ppPCX),
      row(ioRAW, "Camera Raw Image",
          "CRW;CR2;DNG;NEF;RAW;RAF;X3F;ORF;SRF;MRW;DCR;BAY;PEF;SR2;ARW;KDC;MEF;3FR;K25;ERF;CAM;CS1;DC2;DCS;FFF;MDC;"
          "MOS;NRW;PTX;PXN;RDC;RW2;RWL;IIQ;SRW",
          "raw"),
      row(ioPSD, "Photoshop PSD", "PSD;PSB", "psd"),
      row(ioIEV, "Vectorial Objects", "IEV", "iev"),
      row(ioALL, "Layers and Objects", "ALL", "all"),
      row(ioLYR, "Layers File", "IEN;IELYR;LYR", "ien"),
      row(ioSVG, "Scalable Vector Graphics", "SVG", "svg"),
      row(ioHEIF, "High Efficiency Image File", "HEIC;HEIF;HEICS;AVCS;HEIFS", "heif"),
      row(ioWEBP, "WebP", "WEBP", "webp", ppWEBP),
      row(ioAVIF, "AV1 Image File", "AVIF;AVIFS", "avif", ppAVIF),
      row(ioJXL, "JPEG XL", "JXL", "jxl", ppJXL),
  };
  installBuiltinCodecs(*this);
}

const TIEFileFormatInfo* FormatRegistry::byCode(int fileType) const {
  auto it = std::find_if(rows_.begin(), rows_.end(), [&](const auto& r) { return r.FileType == fileType; });
  return it == rows_.end() ? nullptr : &*it;
}

TIEFileFormatInfo* FormatRegistry::byCode(int fileType) {
  // Reuses the const search; casting the constness away is sound because this overload only runs
  // on a non-const registry.
  return const_cast<TIEFileFormatInfo*>(std::as_const(*this).byCode(fileType));
}

const TIEFileFormatInfo* FormatRegistry::byExtension(std::string_view extension) const {
  if (extension.starts_with('.')) extension.remove_prefix(1);
  // "" and "." find nothing, while ".jpg" and "jpg" both become "JPG" and find the JPEG row; each
  // row's list is split again on every call.
  if (extension.empty()) return nullptr;
  const std::string wanted = upper(extension);
  for (const auto& r : rows_)
    for (const auto& e : r.extensionList())
      if (e == wanted) return &r;
  return nullptr;
}

std::string FormatRegistry::extension(int fileType, size_t i) const {
  const auto* r = byCode(fileType);
  if (!r) return {};
  auto list = r->extensionList();
  // extension(ioTIFF, 1) gives "tiff"; an index past the list, an unknown code or a row without
  // extensions gives "".
  return i < list.size() ? lower(list[i]) : std::string();
}

void FormatRegistry::add(TIEFileFormatInfo info) {
  // A row without a suitable extension takes its first extension in lower case: "ABC;DEF" gives
  // "abc".
  if (info.SuitableExtension.empty() && !info.extensionList().empty()) info.SuitableExtension = lower(info.extensionList()[0]);
  rows_.push_back(std::move(info));
}

FormatRegistry& IEFileFormats() {
  // A function-local static is built on the first call, and C++ runs that construction once even
  // when threads reach it together.
  static FormatRegistry registry;
  return registry;
}

}  // namespace vm
