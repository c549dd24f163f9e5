// The metadata containers JPEG files carry: marker order on writing, IPTC blocks from
// untrusted bytes.
#include <gtest/gtest.h>

#include <string>

#include "io/io_params.h"

namespace vm {
namespace {

// Copies each char of the string as one byte, so a string built with an explicit length keeps any
// embedded NUL bytes.
std::vector<uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

// Builds an APP2 ICC payload: the 12-byte signature with its NUL, then the chunk's sequence number
// at index 12, the chunk count at index 13, and one byte of profile data.
std::vector<uint8_t> iccChunk(int number, int count) {
  // The explicit length of 12 keeps the trailing NUL, which the plain const char* constructor
  // would stop before.
  auto data = bytes(std::string("ICC_PROFILE\0", 12));
  data.push_back(uint8_t(number));
  data.push_back(uint8_t(count));
  data.push_back('p');
  return data;
}

// After Sort the types come out in ascending order. Within APP1 the Exif payload goes first even
// though it was added after the XMP one. The ICC chunks follow their sequence numbers: chunk 2 was
// added before chunk 1.
TEST(MarkerList, SortOrdersTypesIccChunksAndPutsExifFirstAmongApp1) {
  TIEMarkerList list;
  const auto com = bytes("comment"), xmp = bytes(std::string(kXmpNamespace) + '\0' + "<x/>");
  // The length of 8 keeps the two NULs after "Exif" that the payload check relies on; "MM" follows
  // as a byte-order mark.
  const auto exif = bytes(std::string("Exif\0\0MM", 8));
  list.AddMarker(0xFE, com);
  list.AddMarker(0xE2, iccChunk(2, 2));
  list.AddMarker(0xE1, xmp);
  list.AddMarker(0xED, bytes("Photoshop 3.0"));
  list.AddMarker(0xE1, exif);
  list.AddMarker(0xE2, iccChunk(1, 2));
  list.Sort();
  ASSERT_EQ(list.GetCount(), 6);
  const uint8_t types[] = {0xE1, 0xE1, 0xE2, 0xE2, 0xED, 0xFE};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(list.GetMarkerType(i), types[i]) << i;
  EXPECT_TRUE(isExifPayload(list.GetMarkerData(0)));
  EXPECT_TRUE(isXmpPayload(list.GetMarkerData(1)));
  // Byte 12 of an ICC payload is its sequence number, so these two checks prove the chunks were
  // reordered to 1 then 2.
  EXPECT_EQ(list.GetMarkerData(2)[12], 1);
  EXPECT_EQ(list.GetMarkerData(3)[12], 2);
}

// A payload larger than one marker can hold is cut to kMaxMarkerLength on AddMarker rather than
// rejected.
TEST(MarkerList, DataIsCutToWhatAMarkerHolds) {
  TIEMarkerList list;
  std::vector<uint8_t> big(70000, 7);
  list.AddMarker(0xE5, big);
  EXPECT_EQ(list.GetMarkerLength(0), TIEMarkerList::kMaxMarkerLength);
  // Removes every marker of that type; only one was added, so the list ends up empty.
  list.DeleteMarkerInstances(0xE5);
  EXPECT_EQ(list.GetCount(), 0);
}

// Records saved into the standard block and loaded back compare equal to the originals, including
// a 40000-byte record.
TEST(IptcInfo, StandardBufferRoundTripsWithExtendedLengths) {
  TIEIPTCInfoList list;
  list.AddStringInfo(2, 120, "A caption");
  list.AddStringInfo(2, 25, "keyword");
  list.AddBufferInfo(2, 202, std::vector<uint8_t>(40000, 'x'));  // needs the extended length form
  const auto block = list.SaveToStandardBuffer();
  TIEIPTCInfoList back;
  ASSERT_TRUE(back.LoadFromStandardBuffer(block));
  EXPECT_EQ(back, list);
  // A list filled by loading reports no pending changes, even though records were added to it.
  EXPECT_FALSE(back.Changed());
  EXPECT_EQ(back.StringItem(back.IndexOf(2, 120)), "A caption");
}

TEST(IptcInfo, DamagedBlocksKeepWhatWasComplete) {
  TIEIPTCInfoList list;
  list.AddStringInfo(2, 120, "first");
  list.AddStringInfo(2, 25, "second");
  // SaveToBuffer yields bare records. Each record is 0x1C, the record number, the dataset number,
  // a two-byte big-endian length, then the data. Byte 3 is therefore the high byte of the first
  // record's length.
  auto records = list.SaveToBuffer();
  struct Case {
    const char* what;
    std::vector<uint8_t> buffer;
    int count;
  };
  auto truncated = records;
  // Dropping the last 2 bytes leaves "second" two bytes short, so only the first record survives:
  // count 1.
  truncated.resize(records.size() - 2);
  auto hugeLength = records;
  hugeLength[3] = 0x7F;  // the first record claims 32 KB
  // A length word with its top bit set (0x8009) is the extended form, and its low bits give the
  // number of length bytes, here 9. Only 3 bytes follow, and no record is kept.
  auto badExtended = std::vector<uint8_t>{0x1C, 2, 120, 0x80, 0x09, 1, 2, 3};
  const Case cases[] = {
      {"second record cut short", truncated, 1},
      {"length past the end", hugeLength, 0},
      {"extended length of 9 bytes", badExtended, 0},
      {"empty", {}, 0},
  };
  // The loader's result is not checked here; only the number of whole records it recovered
  // matters.
  for (const auto& c : cases) {
    TIEIPTCInfoList back;
    back.LoadFromBuffer(c.buffer);
    EXPECT_EQ(back.Count(), c.count) << c.what;
  }
  // A resource whose size reaches past the block is not read at all.
  auto block = list.SaveToStandardBuffer();
  // Setting this byte of the first resource's size to 0x7F makes the declared size run past the
  // block, so the whole load fails instead of keeping partial data.
  block[14 + 4 + 2 + 2 + 1] = 0x7F;
  TIEIPTCInfoList back;
  EXPECT_FALSE(back.LoadFromStandardBuffer(block));
}

// TIOParams takes its starting values from the global IOParamDefaults() when it is constructed.
TEST(JpegParams, DefaultsComeFromTheEngineDefaults) {
  IOParamDefaults().JPEG_Quality = 55;
  IOParamDefaults().JPEG_Scale = ioJPEG_HALF;
  TIOParams params;
  // The global is restored before any check, so later tests start from stock defaults. The checks
  // below then show that params kept the copy it took at construction.
  IOParamDefaults() = TIOParamDefaults();
  EXPECT_EQ(params.JPEG_Quality, 55);
  EXPECT_EQ(params.JPEG_Scale, ioJPEG_HALF);
  EXPECT_EQ(params.EXIF_XResolution, params.DpiX());
  params.EXIF_Make = "camera";
  params.JPEG_MarkerList.AddMarker(0xFE, bytes("c"));
  // ResetInfo clears both the EXIF strings and the marker list.
  params.ResetInfo();
  EXPECT_TRUE(params.EXIF_Make.empty());
  EXPECT_EQ(params.JPEG_MarkerList.GetCount(), 0);
}

}  // namespace
}  // namespace vm
