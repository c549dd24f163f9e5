/*
 * Tests the mapping between EXIFParamGroup fields and TIFF tags. One round trip writes a group
 * into a directory with addEXIFTags, puts a header in front, and reads the fields back with
 * readEXIFFields. Two small directories built with TiffBytes check unit conversion and EXIF tags
 * kept in the main directory. The tests also fix which defaults mark absent fields: -1, -1000, or
 * an empty value.
 */
#include <gtest/gtest.h>

#include "io/codecs/tiff/exif_fields.h"
#include "tiff_bytes.h"

namespace vm {
namespace {

// Writes a directory holding the EXIF tags of `exif` and reads them into a fresh group.
EXIFParamGroup roundTrip(const EXIFParamGroup& exif) {
  TIETIFFIFDWriter ifd;
  ifd.WriteSingleLong(tiff_tag::ImageWidth, 1);
  addEXIFTags(ifd, exif);
  TIEMemoryStream out;
  // Eight bytes hold the header's place: "II" (little-endian) and six filler bytes. Once the
  // directory is written, writeTIFFHeader at offset 0 writes the header with the first directory's
  // offset.
  out.Write("IIxxxxxx", 8);
  // The offset is optional, and an empty result fails the expectation before *first is used.
  const auto first = ifd.Write(out, 0, 0);
  EXPECT_TRUE(first && writeTIFFHeader(out, 0, *first));
  TIEMemoryStream in(out.TakeData());
  TIETIFFIFDReader reader(in, 0, *readTIFFHeader(in, 0));
  int pages = 0;
  EXPECT_TRUE(reader.ReadIFD(0, *first, pages));
  EXIFParamGroup back;
  readEXIFFields(reader, in, back, false);
  return back;
}

TEST(ExifFields, EveryKindOfFieldSurvivesAWriteAndARead) {
  EXIFParamGroup exif;
  exif.EXIF_HasEXIFData = true;
  exif.EXIF_Make = "Maker";
  exif.EXIF_Model = "Model 1";
  exif.EXIF_Orientation = 6;
  exif.EXIF_XResolution = 72;
  exif.EXIF_YResolution = 96;
  exif.EXIF_XPTitle = "Überschrift";
  exif.EXIF_WhitePoint = {0.3127, 0.329};
  exif.EXIF_ExposureTime = 1.0 / 250;
  exif.EXIF_FNumber = 2.8;
  exif.EXIF_ISOSpeedRatings = {400, 0};
  exif.EXIF_ExifVersion = "0230";
  exif.EXIF_DateTimeOriginal = "2024:05:01 12:00:00";
  exif.EXIF_ExposureBiasValue = -0.6666666666;
  exif.EXIF_BrightnessValue = 0;  // a real zero is a value, not an absent field
  exif.EXIF_Flash = 16;
  exif.EXIF_ExifImageWidth = 6000;
  exif.EXIF_SubjectLocationX = 10;
  exif.EXIF_SubjectLocationY = 20;
  exif.EXIF_FileSource = 3;
  exif.EXIF_UserComment = "ünïcode comment";
  exif.EXIF_InteropIndex = "R98";
  exif.EXIF_InteropVersion = "0100";
  exif.EXIF_GPSVersionID = "2.2.0.0";
  exif.EXIF_GPSLatitudeRef = "N";
  exif.EXIF_GPSLatitudeDegrees = 48;
  exif.EXIF_GPSLatitudeMinutes = 51;
  exif.EXIF_GPSLatitudeSeconds = 29.5;
  exif.EXIF_GPSAltitudeRef = 0;
  exif.EXIF_GPSAltitude = 35.5;
  exif.EXIF_GPSDateStamp = "2024:05:01";

  const EXIFParamGroup back = roundTrip(exif);
  EXPECT_TRUE(back.EXIF_HasEXIFData);
  EXPECT_EQ(back.EXIF_Make, "Maker");
  EXPECT_EQ(back.EXIF_Model, "Model 1");
  EXPECT_EQ(back.EXIF_Orientation, 6);
  EXPECT_DOUBLE_EQ(back.EXIF_XResolution, 72);
  EXPECT_DOUBLE_EQ(back.EXIF_YResolution, 96);
  // ResolutionUnit was never set but reads back 2 (inches), the unit in which the resolutions are
  // given.
  EXPECT_EQ(back.EXIF_ResolutionUnit, 2);
  EXPECT_EQ(back.EXIF_XPTitle, "Überschrift");
  EXPECT_NEAR(back.EXIF_WhitePoint[1], 0.329, 1e-8);
  // ReferenceBlackWhite was never set, and its first element reads -1, which marks it absent.
  EXPECT_EQ(back.EXIF_ReferenceBlackWhite[0], -1);
  EXPECT_NEAR(back.EXIF_ExposureTime, 0.004, 1e-10);
  EXPECT_NEAR(back.EXIF_FNumber, 2.8, 1e-8);
  EXPECT_EQ(back.EXIF_ISOSpeedRatings, (std::array<int, 2>{400, 0}));
  EXPECT_EQ(back.EXIF_ExifVersion, "0230");
  EXPECT_EQ(back.EXIF_DateTimeOriginal, "2024:05:01 12:00:00");
  EXPECT_NEAR(back.EXIF_ExposureBiasValue, -2.0 / 3, 1e-8);
  EXPECT_EQ(back.EXIF_BrightnessValue, 0);
  EXPECT_EQ(back.EXIF_MaxApertureValue, -1000);  // absent stays absent
  EXPECT_EQ(back.EXIF_MeteringMode, -1);
  EXPECT_EQ(back.EXIF_Flash, 16);
  EXPECT_EQ(back.EXIF_ExifImageWidth, 6000);
  EXPECT_EQ(back.EXIF_SubjectLocationX, 10);
  EXPECT_EQ(back.EXIF_SubjectLocationY, 20);
  EXPECT_EQ(back.EXIF_FileSource, 3);
  EXPECT_EQ(back.EXIF_UserComment, "ünïcode comment");
  // Non-ASCII comment text comes back with the UNICODE character code.
  EXPECT_EQ(back.EXIF_UserCommentCode, "UNICODE");
  EXPECT_EQ(back.EXIF_InteropIndex, "R98");
  EXPECT_EQ(back.EXIF_InteropVersion, "0100");
  EXPECT_EQ(back.EXIF_GPSVersionID, "2.2.0.0");
  EXPECT_EQ(back.EXIF_GPSLatitudeRef, "N");
  EXPECT_DOUBLE_EQ(back.EXIF_GPSLatitudeSeconds, 29.5);
  EXPECT_EQ(back.EXIF_GPSAltitudeRef, 0);
  EXPECT_DOUBLE_EQ(back.EXIF_GPSAltitude, 35.5);
  // Longitude was never written and keeps -1.
  EXPECT_EQ(back.EXIF_GPSLongitudeDegrees, -1);
  EXPECT_EQ(back.EXIF_GPSDateStamp, "2024:05:01");
}

TEST(ExifFields, CentimetreResolutionReadsInInches) {
  test::TiffBytes b(false);
  b.header(8).u16(3);
  // Three entries at offset 8, after the count at 8: 8 + 2 + 3 * 12 + 4 = 50, where XResolution's
  // rational starts; YResolution's is at 58. ResolutionUnit 3 means centimetres.
  b.entry(282, tdtRational, 1, 50).entry(283, tdtRational, 1, 58).entry(296, tdtShort, 1, 3, 2).u32(0);
  b.u32(11811).u32(100).u32(100).u32(1);
  TIEMemoryStream stream(b.bytes);
  TIETIFFIFDReader reader(stream, 0, *readTIFFHeader(stream, 0));
  int pages = 0;
  ASSERT_TRUE(reader.ReadIFD(0, 8, pages));
  EXIFParamGroup exif;
  readEXIFFields(reader, stream, exif, false);
  EXPECT_EQ(exif.EXIF_ResolutionUnit, 3);
  // 11811 / 100 = 118.11 per centimetre, times 2.54, is 299.9994 per inch. 100 / 1 becomes 254
  // exactly. The unit field keeps 3.
  EXPECT_NEAR(exif.EXIF_XResolution, 300, 0.01);
  EXPECT_NEAR(exif.EXIF_YResolution, 254, 1e-9);
  // Only baseline resolution tags are present, so HasEXIFData stays false.
  EXPECT_FALSE(exif.EXIF_HasEXIFData);
}

TEST(ExifFields, AnEXIFBlockWithoutAnEXIFDirectoryUsesItsMainDirectory) {
  test::TiffBytes b(true);
  // One entry, tag 33437 (FNumber), a rational at 8 + 2 + 12 + 4 = 26, equal to 28 / 10 = 2.8.
  // With the last argument true, the main directory's tag is read and HasEXIFData is set.
  b.header(8).u16(1).entry(33437, tdtRational, 1, 26).u32(0).u32(28).u32(10);
  TIEMemoryStream stream(b.bytes);
  TIETIFFIFDReader reader(stream, 0, *readTIFFHeader(stream, 0));
  int pages = 0;
  ASSERT_TRUE(reader.ReadIFD(0, 8, pages));
  EXIFParamGroup exif;
  readEXIFFields(reader, stream, exif, true);
  EXPECT_TRUE(exif.EXIF_HasEXIFData);
  EXPECT_DOUBLE_EQ(exif.EXIF_FNumber, 2.8);
}

}  // namespace
}  // namespace vm
