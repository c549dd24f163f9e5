/*
 * Checks the TIFF directory layer: a directory writer lays out tagged values in a memory stream,
 * writeTIFFHeader then points the header at the first directory, and readTIFFHeader plus a
 * directory reader parse them back by tag. Readers are built from a parsed header and either walk
 * the directory chain with ReadIFD, which also fills in the page count, or jump straight to one
 * offset with ReadIFDAt. Byte images built by hand with TiffBytes cover chains that loop or point
 * outside the file, truncated directories, BigTIFF in both byte orders, malformed headers, and
 * values whose offsets or sizes fall outside the stream. The last test checks the
 * double-to-fraction conversion used for rationals.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "io/codecs/tiff/tiff_directory.h"
#include "io/codecs/tiff/tiff_directory_writer.h"
#include "tiff_bytes.h"

namespace vm {
namespace {

using test::TiffBytes;

// Parses the header at offset 0 and wraps the stream in a reader. If the parse fails, the
// expectation records it and a default header is used, so the calling test still reaches its own
// assertions.
TIETIFFIFDReader readerFor(TIEMemoryStream& stream) {
  const auto header = readTIFFHeader(stream, 0);
  EXPECT_TRUE(header.has_value());
  return TIETIFFIFDReader(stream, 0, header.value_or(TIFFHeader{}));
}

TEST(TiffDirectory, WrittenValuesReadBack) {
  // A one-entry directory that is attached below as a sub-directory under tag 34665; that tag
  // later reads back as this directory's offset.
  TIETIFFIFDWriter sub;
  sub.WriteSingleShort(1, 7);
  TIETIFFIFDWriter ifd;
  ifd.WriteSingleLong(256, 70000);
  ifd.WriteSingleShort(259, 5);
  const uint16_t shorts[] = {8, 8, 8};
  ifd.WriteMultiShort(258, shorts);
  const uint32_t longs[] = {10, 20, 30, 40};
  ifd.WriteMultiLongEx(273, longs);
  ifd.WriteSingleRational(282, 118.11);
  ifd.WriteString(305, "abc");
  ifd.WriteString(270, "a longer description");
  ifd.WriteWideString(40091, "Tür ☃ 𝄞");
  const uint8_t odd[] = {1, 2, 3, 4, 5};
  ifd.WriteArrayOfByte(700, odd);
  ifd.AddSubIFD(34665, std::move(sub));

  TIEMemoryStream out;
  out.Write("IIxxxxxxx", 9);  // an odd position: every block must still start at an even offset
  // Write returns the offset where the directory landed. The header written next points at it and
  // overwrites the placeholder bytes at the start.
  const auto first = ifd.Write(out, 0, 0);
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(*first % 2, 0u);
  ASSERT_TRUE(writeTIFFHeader(out, 0, *first));
  TIEMemoryStream in(out.TakeData());
  TIETIFFIFDReader reader = readerFor(in);
  int pages = 0;
  // Reading page 0 from the first offset also counts the directories in the chain; the count is
  // one here because nothing is linked after this directory.
  ASSERT_TRUE(reader.ReadIFD(0, *first, pages));
  EXPECT_EQ(pages, 1);
  EXPECT_EQ(reader.ReadInteger(256, 0, -1), 70000);
  EXPECT_EQ(reader.ReadInteger(259, 0, -1), 5);
  EXPECT_EQ(reader.ReadArrayIntegers(258, 10), (std::vector<int64_t>{8, 8, 8}));
  EXPECT_EQ(reader.ReadArrayIntegers(273, 10), (std::vector<int64_t>{10, 20, 30, 40}));
  // The second argument caps how many values come back, so the four-value array read with a cap of
  // 2 yields only its first two values.
  EXPECT_EQ(reader.ReadArrayIntegers(273, 2), (std::vector<int64_t>{10, 20}));
  EXPECT_NEAR(reader.ReadRational(282, 0, 0), 118.11, 5e-9);
  EXPECT_EQ(reader.ReadString(305, true), "abc");
  EXPECT_EQ(reader.ReadString(270, true), "a longer description");
  // The wide string round-trips non-ASCII text, including a character outside the Basic
  // Multilingual Plane.
  EXPECT_EQ(reader.ReadWideString(40091), "Tür ☃ 𝄞");
  EXPECT_EQ(reader.ReadRawData(700), (std::vector<uint8_t>{1, 2, 3, 4, 5}));
  // A tag absent from the directory gives back the caller's default.
  EXPECT_EQ(reader.ReadInteger(999, 0, -5), -5);
  for (int i = 0; i < reader.NumTags(); ++i) {
    const TIFFIFDEntry& e = reader.Entry(i);
    // Values larger than the 4-byte field are stored elsewhere, and Field[0] holds their offset.
    // For example, tag 258 holds 3 SHORTs = 6 bytes and tag 700 holds 5 BYTEs = 5 bytes, so both
    // are out of line. Their offsets must be even even though writing began at byte 9.
    if (e.Count * uint64_t(tiffTypeSize(e.Type)) > 4) {
      EXPECT_EQ(e.Field[0] % 2, 0) << "tag " << e.Tag;
    }
  }

  // A second reader jumps straight to the sub-directory with ReadIFDAt, using the offset stored
  // under tag 34665, instead of walking a chain from the header.
  TIETIFFIFDReader exif(in, 0, TIFFHeader{});
  ASSERT_TRUE(exif.ReadIFDAt(uint64_t(reader.ReadInteger(34665, 0, 0))));
  EXPECT_EQ(exif.ReadInteger(1, 0, -1), 7);
}

// One-entry directories at 8, 26, 44 (classic: 2 + 12 + 4 bytes each).
std::vector<uint8_t> chain(bool little, const std::vector<uint32_t>& nextOffsets) {
  TiffBytes b(little);
  b.header(8);
  for (size_t i = 0; i < nextOffsets.size(); ++i) {
    // Page i holds tag 256 as a single SHORT of 100 + i, so reading that tag shows which directory
    // the reader landed on.
    b.u16(1).entry(256, tdtShort, 1, uint32_t(100 + i), 2);
    // The next-directory offset comes from the case, so each case decides where the chain goes
    // after page i.
    b.u32(nextOffsets[i]);
  }
  return b.bytes;
}

// Each case lists the next offsets of the chained directories and how many pages the reader should
// count before it stops. It stops at a zero offset, at an offset it has already visited, below the
// 8-byte header, or where no whole directory fits.
TEST(TiffDirectory, ChainEndsAtLoopsAndBadOffsets) {
  struct Case {
    const char* name;
    bool little;
    std::vector<uint32_t> next;
    int pages;
  } cases[] = {
      {"three pages", true, {26, 44, 0}, 3},
      {"big-endian three pages", false, {26, 44, 0}, 3},
      {"last points back to the first", false, {26, 44, 8}, 3},
      {"points to itself", true, {8}, 1},
      {"offset below the header's end", true, {26, 4}, 2},
      {"offset past the end", true, {26, 4000}, 2},
      {"offset into the last bytes", true, {26, 60}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TIEMemoryStream stream(chain(c.little, c.next));
    TIETIFFIFDReader reader = readerFor(stream);
    int pages = 0;
    for (int page = 0; page < c.pages; ++page) {
      // Every page is reached by walking from the first directory at 8, and every call reports the
      // same total.
      ASSERT_TRUE(reader.ReadIFD(page, 8, pages));
      EXPECT_EQ(pages, c.pages);
      EXPECT_EQ(reader.ReadInteger(256, 0, -1), 100 + page);
    }
    // Asking for the page just past the count fails but leaves the count intact.
    EXPECT_FALSE(reader.ReadIFD(c.pages, 8, pages));
    EXPECT_EQ(pages, c.pages);
  }
}

// The directory claims 3 entries, but the file ends after two: 8 + 2 + 2 × 12 = 34 bytes. The
// reader keeps the two whole entries and, with no next-offset word left, reports 0 as the next
// directory.
TEST(TiffDirectory, DirectoryCutOffByTheEndKeepsItsWholeEntries) {
  TiffBytes b(true);
  b.header(8).u16(3).entry(256, tdtShort, 1, 5, 2).entry(257, tdtShort, 1, 6, 2);  // third entry missing
  TIEMemoryStream stream(b.bytes);
  TIETIFFIFDReader reader = readerFor(stream);
  int pages = 0;
  ASSERT_TRUE(reader.ReadIFD(0, 8, pages));
  EXPECT_EQ(pages, 1);
  EXPECT_EQ(reader.NumTags(), 2);
  EXPECT_EQ(reader.ReadInteger(257, 0, -1), 6);
  EXPECT_EQ(reader.NextIFD(), 0u);
}

// BigTIFF uses a 16-byte header, an 8-byte entry count, 20-byte entries (2 + 2 + 8 + 8) and an
// 8-byte next offset; the same bytes are built in both byte orders.
TEST(TiffDirectory, BigTIFFInBothByteOrders) {
  for (bool little : {true, false}) {
    SCOPED_TRACE(little ? "II" : "MM");
    TiffBytes b(little);
    b.bigHeader(16);
    b.u64(3);
    b.u16(256).u16(tdtLong8).u64(1).u64(5000000000ull);  // LONG8 in the 8-byte field
    b.u16(258).u16(tdtShort).u64(4).u16(1).u16(2).u16(3).u16(4);  // four SHORTs fill the field
    // 16 header + 8 count + 3 × 20 entries + 8 next offset = 92, which is where the two LONG8
    // values written at the end begin.
    b.u16(273).u16(tdtLong8).u64(2).u64(16 + 8 + 3 * 20 + 8);     // out of line, after the directory
    b.u64(0);
    b.u64(111).u64(222);
    TIEMemoryStream stream(b.bytes);
    const auto header = readTIFFHeader(stream, 0);
    ASSERT_TRUE(header && header->IsBigTIFF);
    TIETIFFIFDReader reader(stream, 0, *header);
    int pages = 0;
    ASSERT_TRUE(reader.ReadIFD(0, header->FirstIFD, pages));
    EXPECT_EQ(reader.ReadInteger(256, 0, -1), 5000000000ll);
    // A cap of 9, above the count of 4, returns every value.
    EXPECT_EQ(reader.ReadArrayIntegers(258, 9), (std::vector<int64_t>{1, 2, 3, 4}));
    EXPECT_EQ(reader.ReadArrayIntegers(273, 9), (std::vector<int64_t>{111, 222}));
  }
}

TEST(TiffDirectory, HeadersThatAreNotTIFF) {
  const std::vector<std::vector<uint8_t>> bad = {
      {'I', 'M', 42, 0, 8, 0, 0, 0},
      {'I', 'I', 41, 0, 8, 0, 0, 0},
      {'I', 'I', 43, 0, 4, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0},  // BigTIFF offset size must be 8
      {'I', 'I', 43, 0, 8, 0, 1, 0, 8, 0, 0, 0, 0, 0, 0, 0},  // and the word after it 0
      {'I', 'I', 42},
  };
  for (const auto& bytes : bad) {
    TIEMemoryStream stream(bytes);
    EXPECT_FALSE(readTIFFHeader(stream, 0).has_value());
  }
}

// Each entry is well formed as a directory entry, but its value cannot be read. The directory
// itself still loads, and every read of those values yields an empty result or the default.
TEST(TiffDirectory, ValuesOutsideTheStreamReadAsAbsent) {
  TiffBytes b(true);
  b.header(8).u16(4);
  b.entry(273, tdtLong, 2, 5000);            // offset past the end
  // 0x40000000 LONGs of 4 bytes each make 2^32 bytes, a size that does not fit in 32 bits.
  b.entry(279, tdtLong, 0x40000000, 8);      // count x size beyond the stream (and 32 bits)
  b.entry(282, tdtRational, 1, 0xFFFFFFF0);  // offset + 8 wraps 32 bits
  b.entry(300, 99, 1, 1);                    // unknown type
  b.u32(0);
  TIEMemoryStream stream(b.bytes);
  TIETIFFIFDReader reader = readerFor(stream);
  int pages = 0;
  ASSERT_TRUE(reader.ReadIFD(0, 8, pages));
  EXPECT_TRUE(reader.ReadArrayIntegers(273, 100).empty());
  EXPECT_TRUE(reader.ReadArrayIntegers(279, 100).empty());
  EXPECT_TRUE(reader.ReadRawData(279).empty());
  EXPECT_EQ(reader.ReadRational(282, 0, -1), -1);
  EXPECT_EQ(reader.ReadInteger(300, 0, -7), -7);
  // Tag 273 has only 2 values, so index 5 gives the default even though the tag exists.
  EXPECT_EQ(reader.ReadInteger(273, 5, -3), -3);  // element beyond the count
}

// toRational's second argument selects a signed numerator. Each fraction must match the value to
// within 5e-9 or one part in 10^9, whichever is larger; for example, 1234567.891 allows about
// 1.2e-3.
TEST(TiffDirectory, RationalsAreAccurateFractions) {
  for (double v : {0.0, 0.5, 1.0 / 3.0, 118.11, 300.0, 72.0 / 2.54, 1234567.891, 1e-10}) {
    const auto [num, den] = toRational(v, false);
    ASSERT_NE(den, 0u);
    EXPECT_NEAR(double(num) / den, v, std::max(5e-9, v * 1e-9)) << v;
  }
  const auto [num, den] = toRational(-2.5, true);
  // The signed numerator is carried in the unsigned half of the pair and reads back as exactly
  // -2.5 once reinterpreted as int32_t.
  EXPECT_EQ(double(int32_t(num)) / den, -2.5);
  // Asked for an unsigned fraction, a negative value gets a numerator of 0.
  EXPECT_EQ(toRational(-2.5, false).first, 0u);
  // 1e12 does not fit 32 bits, so its numerator saturates at 0xFFFFFFFF.
  EXPECT_EQ(toRational(1e12, false).first, 0xFFFFFFFFu);
}

}  // namespace
}  // namespace vm
