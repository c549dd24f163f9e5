/*
 * Finds an image format from a stream's leading bytes. A Probe reads up to 512 bytes once from the
 * current position. detect runs signature tests in a fixed order, and the first match wins. The
 * Probe's destructor seeks back, so the caller's position is kept. TIFF-shaped data gets a parse
 * of its first directory to tell HD Photo, camera raw and TIFF apart. After the built-in tests,
 * each registry row's TryFunction gets a rewound stream. FormatOfFile weighs the detected format
 * against the extension's registry row, and saveFormatOfName maps extensions through a fixed
 * table.
 */
#include "io/format_detect.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>

#include "io/codecs/pnm/pnm_format.h"
#include "io/file_types.h"
#include "io/format_registry.h"
#include "io/stream_reader.h"

namespace vm {
namespace {

// The bytes at the start of the data, read once, and reads at offsets from the start.
class Probe {
 public:
  // A negative Remaining is clamped to 0. headLength_ is what Read returned, which is shorter than
  // 512 for small streams.
  explicit Probe(TIEStream& stream) : stream_(stream), start_(stream.Position()), size_(std::max<int64_t>(stream.Remaining(), 0)) {
    stream_.Seek(start_);
    headLength_ = stream_.Read(head_.data(), head_.size());
  }
  ~Probe() { stream_.Seek(start_); }

  int64_t size() const { return size_; }
  int64_t start() const { return start_; }
  TIEStream& rewound() {
    stream_.Seek(start_);
    return stream_;
  }
  // Whether the bytes at `offset` of the head equal `text`.
  bool at(size_t offset, std::string_view text) const {
    // Text reaching past the bytes read never matches, so short data cannot match a longer
    // signature.
    return offset + text.size() <= headLength_ && std::memcmp(head_.data() + offset, text.data(), text.size()) == 0;
  }
  // Offsets past the head read as 0, so u16le and u32le near the end mix real bytes with zeros.
  uint8_t byte(size_t offset) const { return offset < headLength_ ? head_[offset] : 0; }
  uint16_t u16le(size_t offset) const { return uint16_t(byte(offset) | byte(offset + 1) << 8); }
  // For example, the bytes 01 02 03 04 give 0x04030201.
  uint32_t u32le(size_t offset) const { return uint32_t(u16le(offset)) | uint32_t(u16le(offset + 2)) << 16; }
  // A reader positioned at `offset` from the start.
  StreamReader readerAt(int64_t offset) {
    // Unlike at() and byte(), a reader can go beyond the 512-byte head.
    StreamReader reader(stream_);
    reader.seek(start_ + offset);
    return reader;
  }

 private:
  TIEStream& stream_;
  int64_t start_;
  int64_t size_;
  std::array<uint8_t, 512> head_{};
  size_t headLength_ = 0;
};

// Camera makers' raw containers that look like TIFF or carry JPEG previews.
bool isRawContainer(const Probe& p) {
  // Each test pairs a TIFF byte-order mark with fixed letters at set offsets, or finds a fixed
  // text near the start.
  if (p.size() <= 16) return false;
  const bool tiffOrder = p.at(0, "II") || p.at(0, "MM");
  if (tiffOrder && (p.at(2, "RO") || p.at(2, "OR") || p.at(2, "RS"))) return true;
  if (p.at(0, "FUJIFILM") || p.at(1, "MRM")) return true;
  if (tiffOrder && p.at(8, "CR")) return true;
  return tiffOrder && p.at(6, "H") && p.at(11, "CDR");
}

// What the first TIFF directory holds, as far as detection cares.
struct FirstDirectory {
  bool readable = false;
  bool hasWidth = false, hasHeight = false;
  int64_t width = 0, height = 0;
  bool dngVersion = false;  // 50706, BYTE x 4
  int64_t photometric = -1;
  bool hasSubIFDs = false, hasExifPrivate = false;  // 330, 37398
  bool hdPhoto = false;  // the HD Photo magic instead of TIFF's
  int hdPhotoTags = 0;   // how many of the five HD Photo tags are present
};

bool isHdPhotoTag(uint16_t tag) { return tag == 48256 || tag == 48257 || tag == 48129 || tag == 48320 || tag == 48321; }

// The byte order comes from "II" or "MM". A magic of 42 means classic TIFF, 43 means BigTIFF, and
// 0x01BC, accepted only little-endian, means HD Photo. Any failure returns dir with readable still
// false.
FirstDirectory readFirstDirectory(Probe& p) {
  FirstDirectory dir;
  const bool little = p.at(0, "II");
  if (!little && !p.at(0, "MM")) return dir;
  StreamReader r = p.readerAt(2);
  auto u16 = [&] { return little ? r.u16le() : r.u16be(); };
  auto u32 = [&] { return little ? r.u32le() : r.u32be(); };
  auto u64 = [&] { return little ? r.u64le() : r.u64be(); };
  const uint16_t magic = u16();
  const bool big = magic == 43;
  // HD Photo files carry a TIFF-shaped header with a magic of their own.
  dir.hdPhoto = little && magic == 0x01BC;
  if (magic != 42 && !big && !dir.hdPhoto) return dir;
  uint64_t offset;
  if (big) {
    // The BigTIFF header must hold 8 and then 0 before its 8-byte offset.
    if (u16() != 8 || u16() != 0) return dir;
    offset = u64();
  } else {
    offset = u32();
  }
  // The directory must start past the 8-byte header and inside the data.
  if (!r.ok() || offset < 8 || offset >= uint64_t(p.size())) return dir;
  r.seek(p.start() + int64_t(offset));
  const uint64_t count = big ? u64() : u16();
  const uint64_t entrySize = big ? 20 : 12;
  // The count is capped at 4096, and all entries must fit after the offset. For example, 10
  // classic entries need 120 bytes.
  if (!r.ok() || count == 0 || count > 4096 || count * entrySize > uint64_t(p.size()) - offset) return dir;
  for (uint64_t i = 0; i < count && r.ok(); ++i) {
    const uint16_t tag = u16();
    const uint16_t type = u16();
    const uint64_t n = big ? u64() : u32();
    // Values sit left-justified in the value field (4 bytes, 8 in BigTIFF).
    const int field = big ? 8 : 4;
    int64_t value = 0;
    // Only 16-, 32- and 64-bit values are decoded. Every branch consumes the same field width, so
    // the next entry is read from the right place.
    if (type == 3) {
      value = u16();
      r.skip(field - 2);
    } else if (type == 4 || type == 13) {
      value = u32();
      r.skip(field - 4);
    } else if (type == 16 && big) {
      value = int64_t(u64());
    } else {
      r.skip(field);
    }
    switch (tag) {
      // If a tag repeats, its later value overwrites the earlier one.
      case 256: dir.hasWidth = true; dir.width = value; break;
      case 257: dir.hasHeight = true; dir.height = value; break;
      case 262: dir.photometric = value; break;
      case 330: dir.hasSubIFDs = true; break;
      case 37398: dir.hasExifPrivate = true; break;
      case 50706: dir.dngVersion = type == 1 && n == 4; break;
      // A repeated HD Photo tag is counted each time.
      default: dir.hdPhotoTags += isHdPhotoTag(tag); break;
    }
  }
  // The result is readable only if every entry was read without a stream error.
  dir.readable = r.ok();
  return dir;
}

bool looksLikeCameraRaw(const FirstDirectory& d) {
  // Raw means a DNG version, one of two photometric values, or a first image under 200 pixels each
  // way that also lists tags 330 and 37398.
  return d.dngVersion || d.photometric == 32803 || d.photometric == 34892 ||
         (d.hasSubIFDs && d.hasExifPrivate && d.width < 200 && d.height < 200);
}

// Icon (type 1) or cursor (type 2) directory: every entry names a non-empty image stored
// after the entry itself.
bool isIconDirectory(Probe& p, uint16_t type) {
  // 23 bytes are needed: the 6-byte header, one 16-byte entry and at least one byte more.
  if (p.size() < 23 || p.u16le(0) != 0 || p.u16le(2) != type) return false;
  const int count = p.u16le(4);
  if (count == 0) return false;
  StreamReader r = p.readerAt(6);
  for (int i = 0; i < count; ++i) {
    uint8_t entry[16];
    if (!r.read(entry, sizeof entry)) return false;
    const uint32_t size = uint32_t(entry[8] | entry[9] << 8 | entry[10] << 16 | uint32_t(entry[11]) << 24);
    const uint32_t offset = uint32_t(entry[12] | entry[13] << 8 | entry[14] << 16 | uint32_t(entry[15]) << 24);
    // For entry i, the image offset must be at least 6+16*(i+1). For example, 22 for the first
    // entry and 38 for the second.
    if (entry[3] != 0 || size == 0 || offset < uint32_t(6 + 16 * (i + 1))) return false;
  }
  return true;
}

bool isTargaHeader(const Probe& p) {
  // Targa has no magic, so the header fields are checked instead: image type 1-3 or 9-11, map type
  // 0 or 1, a listed depth, and nonzero width and height.
  if (p.size() < 18) return false;
  const uint8_t mapType = p.byte(1), imageType = p.byte(2), depth = p.byte(16);
  const bool typeOk = (imageType >= 1 && imageType <= 3) || (imageType >= 9 && imageType <= 11);
  const bool depthOk = depth == 1 || depth == 4 || depth == 8 || depth == 16 || depth == 24 || depth == 32;
  return typeOk && mapType <= 1 && depthOk && p.u16le(12) != 0 && p.u16le(14) != 0;
}

bool isWindowsMetafile(const Probe& p) {
  // A leading signature moves all the header checks 22 bytes further in.
  const size_t header = p.u32le(0) == 0x9AC6CDD7u ? 22 : 0;
  return p.u16le(header) == 1 && p.u16le(header + 2) == 9 && p.u16le(header + 16) == 0 && p.size() >= int64_t(header + 18);
}

// ISO base media files (AVIF, HEIF, Canon's CR3) by the brands of their leading "ftyp" box.
int isoMediaFormat(const Probe& p) {
  if (!p.at(4, "ftyp")) return ioUnknown;
  // The box size is big-endian. Under 16 bytes there is no room for size, type, major brand and
  // minor version.
  const uint32_t boxSize = uint32_t(p.byte(0)) << 24 | uint32_t(p.byte(1)) << 16 | uint32_t(p.byte(2)) << 8 | p.byte(3);
  if (boxSize < 16) return ioUnknown;
  const size_t end = std::min<size_t>(boxSize, 512);
  auto hasBrand = [&](std::initializer_list<std::string_view> brands) {
    // Brands are checked at 8 (major), then 16, 20 and so on, skipping the minor version at 12.
    // For example, a 24-byte box checks offsets 8, 16 and 20.
    for (size_t at = 8; at + 4 <= end; at += at == 8 ? 8 : 4)  // the major brand, then the compatible ones
      for (std::string_view brand : brands)
        if (p.at(at, brand)) return true;
    return false;
  };
  // AVIF is tested before HEIF, so a file that lists both "avif" and "mif1" is reported as AVIF.
  if (hasBrand({"avif", "avis"})) return ioAVIF;
  if (hasBrand({"heic", "heix", "heim", "heis", "hevc", "hevx", "hevm", "hevs", "mif1", "msf1"})) return ioHEIF;
  if (hasBrand({"crx "})) return ioRAW;
  return ioUnknown;
}

// An SVG drawing: its root element first, after an XML declaration, comments, a document
// type and white space.
bool isSvgText(const Probe& p) {
  std::string text;
  // Collection stops at the first zero byte or after 512 bytes.
  for (size_t i = 0; i < 512 && p.byte(i) != 0; ++i) text += char(p.byte(i));
  std::string_view head = text;
  if (head.starts_with("\xEF\xBB\xBF")) head.remove_prefix(3);
  for (;;) {
    const size_t start = head.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos) return false;
    head.remove_prefix(start);
    const auto skipPast = [&](std::string_view end) {
      const size_t at = head.find(end);
      if (at == std::string_view::npos) return false;
      head.remove_prefix(at + end.size());
      return true;
    };
    if (head.starts_with("<?")) {
      if (!skipPast("?>")) return false;
    } else if (head.starts_with("<!--")) {
      if (!skipPast("-->")) return false;
    } else if (head.starts_with("<!")) {
      if (!skipPast(">")) return false;
    } else {
      // The root must be "<svg" followed by white space or '>'. "<svgx" or any other root element
      // fails.
      return head.starts_with("<svg") && head.size() > 4 && std::string_view(" \t\r\n>").find(head[4]) != std::string_view::npos;
    }
  }
}

int detect(Probe& p) {
  const int64_t s = p.size();
  // Each size test makes the data longer than the header it relies on.
  if (s > 12 && p.at(0, std::string_view("JFIF\0", 5))) return ioJPEG;
  if (s > 13 && p.at(0, "GIF")) return ioGIF;
  if (s > 12 && p.at(0, std::string_view("PCX2\0", 5))) return ioPCX;
  if (s > 4 && p.at(0, std::string_view("PCX\0", 4))) return ioPCX;
  if (s > 14 && p.at(0, "BM")) return ioBMP;
  if (s > 128 && p.byte(0) == 0x0A && p.byte(1) <= 5) return ioPCX;
  if (s > 12 && p.at(0, std::string_view("TIFF\0", 5))) return ioTIFF;
  if (s > 8) {
    const FirstDirectory dir = readFirstDirectory(p);
    if (p.at(0, "II") && dir.readable && dir.hdPhotoTags == 5) return ioHDP;
    // TIFF-shaped data that looks like camera raw skips this and is left to the later tests and
    // registry rows.
    if (s > 20 && dir.readable && !dir.hdPhoto && dir.hasWidth && dir.hasHeight && !looksLikeCameraRaw(dir))
      return isRawContainer(p) ? ioRAW : ioTIFF;
  }
  if (s > 8 && p.at(0, "\x89PNG\r\n\x1A\n")) return ioPNG;
  if (p.at(128, "DICM")) return ioDICOM;
  if (isIconDirectory(p, 1)) return ioICO;
  if (isIconDirectory(p, 2)) return ioCUR;
  if (isTargaHeader(p)) return ioTGA;
  // PXMTryStream reads from the start. The Probe's destructor restores the position afterwards.
  if (PXMTryStream(p.rewound())) return ioPXM;
  if (p.at(0, std::string_view("\0\0\0\x0CjP  \r\n\x87\n", 12))) return ioJP2;
  if (p.at(0, "\xFF\x4F\xFF\x51")) return ioJ2K;
  if (p.at(0, "RIFF") && p.at(8, "AVI ")) return ioAVI;
  // The second word must point inside the data.
  if (p.u32le(0) == 0x3ADE68B1u && s > 8 && p.u32le(4) < uint64_t(s)) return ioDCX;
  if (isWindowsMetafile(p)) return ioWMF;
  if (p.u32le(0) == 1 && p.at(40, " EMF")) return ioEMF;
  if (p.at(0, "8BPS")) return ioPSD;
  if (p.at(0, "IEV") && p.byte(3) >= 49 && p.byte(3) <= 87) return ioIEV;
  if (p.at(0, "IELAYERSFILE1")) return ioLYR;
  if (p.at(0, "RIFF") && p.at(8, "WEBP")) return ioWEBP;
  if (const int iso = isoMediaFormat(p)) return iso;
  if (p.at(0, "\xFF\x0A") || p.at(0, std::string_view("\0\0\0\x0CJXL \r\n\x87\n", 12))) return ioJXL;
  if (isSvgText(p)) return ioSVG;
  // Raw containers carry JPEG previews, so they are not scanned. The first 150 offsets are
  // searched only after every other signature test, so earlier matches win.
  if (!isRawContainer(p))
    for (size_t i = 0; i < 150; ++i)
      if (p.at(i, "\xFF\xD8\xFF")) return ioJPEG;
  for (const auto& row : IEFileFormats().rows())
    if (row.TryFunction && row.TryFunction(p.rewound(), row.FileType)) return row.FileType;
  return ioUnknown;
}

// The save table: extension masks in order, first match wins.
struct SaveRule {
  std::string_view extensions;
  int fileType;
};
// Extensions are upper case, like upperExtension's result. An extension is matched against the
// rules in order, so the first rule that lists it decides.
constexpr SaveRule kSaveRules[] = {
    {"JPG;JPEG;JPE;JIF", ioJPEG},
    {"JP2", ioJP2},
    {"J2K;JPC;J2C", ioJ2K},
    {"PCX", ioPCX},
    {"DCX", ioDCX},
    {"GIF", ioGIF},
    {"TIF;TIFF;FAX;G3F;G3N", ioTIFF},
    {"PNG", ioPNG},
    {"BMP;DIB;RLE", ioBMP},
    {"TGA;TARGA;VDA;ICB;VST;WIN", ioTGA},
    {"PXM;PBM;PGM;PPM", ioPXM},
    {"ICO", ioICO},
    {"WBMP", ioWBMP},
    {"PS;EPS", ioPS},
    {"PDF;PDFA;EPDF", ioPDF},
    {"PSD;PSB", ioPSD},
    {"WDP;JXR;HDP", ioHDP},
    {"DDS", ioDDS},
    {"HEIC;HEIF;HEICS;AVCS;HEIFS", ioHEIF},
    {"WEBP", ioWEBP},
    {"AVIF;AVIFS", ioAVIF},
    {"JXL", ioJXL},
    {"DCM;DIC;DICOM;V2", ioDICOM},
    {"ALL", ioALL},
    {"IEN;IELYR;LYR", ioLYR},
    {"CUR", ioCUR},
    {"EMF", ioEMF},
    {"WMF", ioWMF},
    {"IEV", ioIEV},
    {"SVG", ioSVG},
};

// Matches whole items only. "JPG;JPEG" does not hold "JPE", and "TIF;TIFF" holds "TIFF" at its
// second item.
bool listHas(std::string_view list, std::string_view item) {
  while (!list.empty()) {
    const size_t end = list.find(';');
    if (list.substr(0, end) == item) return true;
    if (end == std::string_view::npos) break;
    list.remove_prefix(end + 1);
  }
  return false;
}

}  // namespace

int detectFormat(TIEStream& stream) {
  // The Probe is built outside the try, so an exception from its first read reaches the caller.
  // FormatOfFile catches it.
  Probe probe(stream);
  try {
    return detect(probe);
  } catch (const std::exception&) {
    return ioUnknown;  // a probe that raises ends detection without a format
  }
}

int FormatOfFile(const std::filesystem::path& fileName, FormatOfFileMode mode) {
  std::error_code ec;
  // ec keeps is_regular_file from throwing. Missing paths and non-regular paths give ioUnknown.
  if (fileName.empty() || !std::filesystem::is_regular_file(fileName, ec)) return ioUnknown;
  int content = ioUnknown;
  try {
    TIEFileStream stream(fileName, TIEFileStream::Mode::Read);
    content = detectFormat(stream);
  } catch (const std::exception&) {
    return ioUnknown;
  }
  const TIEFileFormatInfo* row = IEFileFormats().byExtension(upperExtension(fileName));
  const int rowCode = row ? row->FileType : ioUnknown;
  if (rowCode == ioRAW && (content == ioTIFF || (content == ioOtherWIC && mode != FormatOfFileMode::Content))) return ioRAW;
  // A row not marked InternalFormat decides by extension in every mode, whatever the content.
  if (row && !row->InternalFormat) return rowCode;
  switch (mode) {
    case FormatOfFileMode::Verify:
      if (content == ioUnknown) return ioUnknown;
      // In Verify mode a file with no registry row passes only as AVI content with the extension
      // "AVI".
      if (!row) return content == ioAVI && upperExtension(fileName) == "AVI" ? content : ioUnknown;
      // Icon and cursor content defer to the extension, so a ".cur" file detected as ioICO gives
      // ioCUR.
      if (content == ioICO || content == ioCUR) return rowCode;
      return content == rowCode ? content : ioUnknown;
    // Fallback mode uses the content when it was found, and the extension's format otherwise.
    case FormatOfFileMode::Fallback: return content != ioUnknown ? content : rowCode;
    case FormatOfFileMode::Content: break;
  }
  return content;
}

int saveFormatOfName(const std::filesystem::path& fileName) {
  const std::string ext = upperExtension(fileName);
  if (ext.empty()) return ioUnknown;
  for (const auto& rule : kSaveRules)
    if (listHas(rule.extensions, ext)) return rule.fileType;
  // After the table, the RAW row's own extension list is searched.
  if (const auto* raw = IEFileFormats().byCode(ioRAW); raw && listHas(raw->Extensions, ext)) return ioRAW;
  return ioUnknown;
}

const TIEFileFormatInfo* writerForName(const std::filesystem::path& fileName) {
  // The save table's format is tried first, if its row can write. Otherwise the extension's
  // registry row is used when it has a writer. Otherwise the result is null.
  if (const auto* row = IEFileFormats().byCode(saveFormatOfName(fileName)); row && row->WriteFunction) return row;
  const auto* row = IEFileFormats().byExtension(upperExtension(fileName));
  return row && row->WriteFunction ? row : nullptr;
}

}  // namespace vm
