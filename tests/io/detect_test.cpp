// Content detection: each step of the detection order recognises its header, the steps come
// in their order, and near misses are not taken for the format.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_format.h"
#include "io/file_types.h"
#include "io/format_detect.h"

namespace vm::test {
namespace {

using Bytes = std::vector<uint8_t>;

// Zeros are added up to padTo, and a longer input is never cut. For example, text("GIF89a", 14)
// gives six letters and eight zeros.
Bytes text(std::string_view s, size_t padTo = 0) {
  Bytes b(s.begin(), s.end());
  if (b.size() < padTo) b.resize(padTo, 0);
  return b;
}
// Each helper appends to b and returns it, so calls nest. le32 writes the low half first and be32
// the high half first.
Bytes& le16(Bytes& b, uint16_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
  return b;
}
Bytes& le32(Bytes& b, uint32_t v) { return le16(le16(b, uint16_t(v)), uint16_t(v >> 16)); }
Bytes& be16(Bytes& b, uint16_t v) {
  b.push_back(uint8_t(v >> 8));
  b.push_back(uint8_t(v));
  return b;
}
Bytes& be32(Bytes& b, uint32_t v) { return be16(be16(b, uint16_t(v >> 16)), uint16_t(v)); }

// Each Tag is one 12-byte directory entry: tag, type, count and a 4-byte value field.
struct Tag {
  uint16_t tag, type;
  uint32_t count, value;
};

// A classic TIFF (little- or big-endian) whose first directory holds `tags`.
Bytes tiff(bool little, const std::vector<Tag>& tags, std::string_view header = "") {
  // A custom header replaces both the byte-order mark and 42, but the byte order of the fields
  // written after it still comes from little.
  Bytes b = text(header.empty() ? (little ? "II" : "MM") : header);
  auto u16 = [&](uint16_t v) { little ? le16(b, v) : be16(b, v); };
  auto u32 = [&](uint32_t v) { little ? le32(b, v) : be32(b, v); };
  if (header.empty()) u16(42);
  // The first directory's offset is 16. The default 8 header bytes are zero-padded to 16; the
  // 12-byte Canon header plus this offset already reaches 16.
  u32(16);
  b.resize(16, 0);
  u16(uint16_t(tags.size()));
  for (const Tag& t : tags) {
    u16(t.tag);
    u16(t.type);
    u32(t.count);
    // A type 3 value takes the first 2 bytes of the 4-byte value field, and the other 2 are zero.
    if (t.type == 3) {
      u16(uint16_t(t.value));
      u16(0);
    } else {
      u32(t.value);
    }
  }
  // A next-directory offset of 0 ends the chain, and 16 zero bytes follow.
  u32(0);
  b.resize(b.size() + 16, 0);
  return b;
}

const std::vector<Tag> kSizeTags = {{256, 3, 1, 64}, {257, 4, 1, 48}};

Bytes bigTiff() {
  // BigTIFF header: version 43, offset size 8, a reserved 0, then the 64-bit first offset 16
  // written as two le32 halves.
  Bytes b = text("II");
  le16(b, 43);
  le16(b, 8);
  le16(b, 0);
  le32(le32(b, 16), 0);
  le32(le32(b, 2), 0);  // entry count (8 bytes)
  // Each 20-byte entry holds a tag, type 4, a 64-bit count of 1 and a 64-bit value of 100.
  for (uint16_t tag : {256, 257}) {
    le16(le16(b, tag), 4);
    le32(le32(b, 1), 0);
    le32(le32(b, 100), 0);
  }
  b.resize(b.size() + 16, 0);
  return b;
}

// reserved lets a caller put a non-zero value in the entry's reserved byte; every case here passes
// 0.
Bytes iconDirectory(uint16_t type, uint8_t reserved = 0) {
  Bytes b;
  le16(le16(le16(b, 0), type), 1);
  const uint8_t entry[8] = {16, 16, 0, reserved, 1, 0, 32, 0};
  b.insert(b.end(), entry, entry + 8);
  // The image data is 40 bytes at offset 22, right after the 6-byte header and the 16-byte entry,
  // which is why the buffer grows to 62.
  le32(le32(b, 40), 22);
  b.resize(62, 0);
  return b;
}

Bytes targa() {
  // Image type 2 sits at byte 2, and the width and height of 10 follow at byte 12, then depth 24.
  Bytes b = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  le16(le16(b, 10), 10);
  b.push_back(24);
  b.push_back(0);
  // The 18-byte header is followed by 300 bytes of pixel data, which is 10*10*3.
  b.resize(18 + 300, 0x40);
  return b;
}

Bytes windowsMetafile(bool placeable) {
  Bytes b;
  if (placeable) {
    le32(b, 0x9AC6CDD7u);
    b.resize(22, 0);
  }
  // header marks where the standard header starts: at 0, or at 22 after the placeable prefix.
  const size_t header = b.size();
  le16(le16(le16(b, 1), 9), 0x300);
  b.resize(header + 60, 0x11);
  b[header + 16] = b[header + 17] = 0;  // the parameter count
  return b;
}

Bytes enhancedMetafile() {
  Bytes b;
  le32(b, 1);
  b.resize(40, 0x22);
  // The signature goes at offset 40, after a record of type 1.
  b.insert(b.end(), {' ', 'E', 'M', 'F'});
  b.resize(120, 0x22);
  return b;
}

// An ISO base media file's leading box: its size, "ftyp", the major brand, a version and the
// compatible brands.
Bytes fileType(std::string_view major, std::vector<std::string_view> compatible, uint32_t size = 0) {
  Bytes b;
  // The default size is 16 + 4 per compatible brand. Two brands give 24. A size of 12 makes the
  // box end right after the major brand.
  be32(b, size ? size : uint32_t(16 + 4 * compatible.size()));
  for (std::string_view part : {std::string_view("ftyp"), major}) b.insert(b.end(), part.begin(), part.end());
  be32(b, 0);
  for (std::string_view brand : compatible) b.insert(b.end(), brand.begin(), brand.end());
  b.resize(b.size() + 64, 0);
  return b;
}

Bytes afterJunk(size_t junk) {
  // The marker starts at offset junk. The cases at 149 and 150 bytes show that the search finds it
  // at 149 but not at 150.
  Bytes b(junk, 'x');
  b.insert(b.end(), {0xFF, 0xD8, 0xFF, 0xE0});
  b.resize(b.size() + 64, 'x');
  return b;
}

Bytes jp2() {
  Bytes b;
  be32(be32(be32(b, 12), 0x6A502020), 0x0D0A870A);
  b.resize(40, 0);
  return b;
}

struct Case {
  const char* what;
  Bytes bytes;
  int expected;
};

TEST(Detection, RecognisesEveryFormatThatHasAProbe) {
  // fakeFormat() is called before detection so that the case expecting ioFakeFormat can be
  // recognised.
  fakeFormat();
  const Case cases[] = {
      {"JFIF stream header", text(std::string_view("JFIF\0", 5), 13), ioJPEG},
      {"GIF", text("GIF89a", 14), ioGIF},
      {"PCX2 stream header", text(std::string_view("PCX2\0", 5), 13), ioPCX},
      {"PCX stream header", text(std::string_view("PCX\0", 4), 5), ioPCX},
      {"BMP", text("BM", 15), ioBMP},
      {"PCX", text("\x0A\x05\x01\x08", 129), ioPCX},
      {"PCX version above 5", text("\x0A\x06\x01\x08", 129), ioUnknown},
      {"PCX too short", text("\x0A\x05\x01\x08", 128), ioUnknown},
      {"TIFF stream header", text(std::string_view("TIFF\0", 5), 13), ioTIFF},
      {"TIFF little-endian", tiff(true, kSizeTags), ioTIFF},
      {"TIFF big-endian", tiff(false, kSizeTags), ioTIFF},
      {"BigTIFF", bigTiff(), ioTIFF},
      {"TIFF without a height", tiff(true, {{256, 3, 1, 64}}), ioUnknown},
      {"TIFF with a DNG version tag", tiff(true, {{256, 3, 1, 64}, {257, 3, 1, 48}, {50706, 1, 4, 0x01010000}}), ioUnknown},
      {"TIFF with CFA photometric", tiff(true, {{256, 3, 1, 64}, {257, 3, 1, 48}, {262, 3, 1, 32803}}), ioUnknown},
      {"Canon raw container", tiff(true, kSizeTags, std::string_view("II*\0\x10\0\0\0CR\x02\0", 12)), ioRAW},
      {"HD Photo", tiff(true, {{48129, 1, 1, 0}, {48256, 4, 1, 10}, {48257, 4, 1, 10}, {48320, 4, 1, 0}, {48321, 4, 1, 0}},
                        std::string_view("II\xBC\x01", 4)),
       ioHDP},
      {"PNG", text("\x89PNG\r\n\x1A\n", 9), ioPNG},
      {"PNG signature broken", text("\x89PNG\r\n\x1A\x0B", 9), ioUnknown},
      {"DICOM", [] { Bytes b(128, 0); b.insert(b.end(), {'D', 'I', 'C', 'M'}); b.resize(200, 0); return b; }(), ioDICOM},
      {"icon", iconDirectory(1), ioICO},
      {"cursor", iconDirectory(2), ioCUR},
      {"Targa", targa(), ioTGA},
      {"PNM with a comment", text("P6\n# made by hand\n4 4\n255\n", 80), ioPXM},
      {"plain PBM", text("P1 2 2 0 1 1 0"), ioPXM},
      {"PNM of width 0", text("P5 0 4 255\n", 30), ioUnknown},
      {"PNM magic P7", text("P7 4 4 255\n", 30), ioUnknown},
      {"JPEG 2000", jp2(), ioJP2},
      {"JPEG 2000 code stream", text("\xFF\x4F\xFF\x51", 40), ioJ2K},
      {"AVI", text(std::string_view("RIFF\x10\0\0\0AVI LIST", 16), 40), ioAVI},
      {"multi-page PCX", [] { Bytes b; le32(le32(b, 0x3ADE68B1u), 12); b.resize(64, 0); return b; }(), ioDCX},
      {"Windows metafile", windowsMetafile(false), ioWMF},
      {"placeable Windows metafile", windowsMetafile(true), ioWMF},
      {"enhanced metafile", enhancedMetafile(), ioEMF},
      {"Photoshop", text("8BPS", 40), ioPSD},
      {"vector objects", text("IEV\x57", 40), ioIEV},
      {"vector objects of an unknown version", text("IEV\x58", 40), ioUnknown},
      {"layers", text("IELAYERSFILE1", 40), ioLYR},
      {"JPEG", text("\xFF\xD8\xFF\xE0", 40), ioJPEG},
      {"JPEG after 100 bytes of junk", afterJunk(100), ioJPEG},
      {"JPEG after 149 bytes of junk", afterJunk(149), ioJPEG},
      {"JPEG after 150 bytes of junk", afterJunk(150), ioUnknown},
      {"JPEG preview in a raw container", text("FUJIFILM\xFF\xD8\xFF\xE0", 64), ioUnknown},
      {"WebP", text(std::string_view("RIFF\x40\0\0\0WEBPVP8 ", 16), 40), ioWEBP},
      {"AVIF", fileType("avif", {"mif1", "miaf"}), ioAVIF},
      {"AVIF sequence", fileType("avis", {"msf1"}), ioAVIF},
      {"AVIF by a compatible brand", fileType("mif1", {"miaf", "avif"}), ioAVIF},
      {"HEIC", fileType("heic", {"mif1", "heic"}), ioHEIF},
      {"HEIF of a generic brand", fileType("mif1", {"heic"}), ioHEIF},
      {"Canon CR3", fileType("crx ", {"crx ", "isom"}), ioRAW},
      {"MP4 video", fileType("isom", {"isom", "mp41"}), ioUnknown},
      {"a file type box too short for a brand", fileType("avif", {}, 12), ioUnknown},
      {"JPEG XL code stream", text("\xFF\x0A\xFA\x7F", 40), ioJXL},
      {"JPEG XL container", [] { Bytes b; be32(be32(be32(b, 12), 0x4A584C20), 0x0D0A870A); b.resize(40, 0); return b; }(), ioJXL},
      {"SVG", text("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\"/>"), ioSVG},
      {"SVG after a declaration, a comment and a document type",
       text("\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!-- drawn by hand -->\n<!DOCTYPE svg>\n<svg>\n</svg>"), ioSVG},
      {"HTML holding an SVG", text("<html><body><svg></svg></body></html>"), ioUnknown},
      {"an element named svgfoo", text("<svgfoo/>"), ioUnknown},
      {"outside format's probe", text("VMT\x02\x02", 9), ioFakeFormat},
      {"text", text("hello, world\n"), ioUnknown},
      {"nothing", Bytes{}, ioUnknown},
  };
  for (const Case& c : cases) {
    TIEMemoryStream stream(c.bytes);
    EXPECT_EQ(detectFormat(stream), c.expected) << c.what;
    // Detection has to leave the stream where it found it, including after a failed match.
    EXPECT_EQ(stream.Position(), 0) << c.what << ": the position is restored";
  }
}

// When headers could match more than one format, the earlier step in the detection order decides.
TEST(Detection, EarlierStepsWin) {
  // "BM" followed by a PNM-looking text is a BMP; a GIF header beats the JPEG search.
  TIEMemoryStream bmpFirst(text("BMP6 4 4 255\n", 40));
  EXPECT_EQ(detectFormat(bmpFirst), ioBMP);
  TIEMemoryStream gifFirst(text("GIF89a\xFF\xD8\xFF", 40));
  EXPECT_EQ(detectFormat(gifFirst), ioGIF);
}

TEST(Detection, StartsAtTheStreamPosition) {
  Bytes b = text("some leading bytes");
  const Bytes png = text("\x89PNG\r\n\x1A\n", 20);
  b.insert(b.end(), png.begin(), png.end());
  TIEMemoryStream stream(b);
  // 18 is the length of "some leading bytes", so detection starts at the PNG signature.
  stream.Seek(18);
  EXPECT_EQ(detectFormat(stream), ioPNG);
  // The position returns to 18, where detection started, not to 0.
  EXPECT_EQ(stream.Position(), 18);
}

}  // namespace
}  // namespace vm::test
