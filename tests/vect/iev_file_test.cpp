// Object files: round trips of every kind the viewer makes, blocks of old versions built by
// hand, and damaged blocks, which must leave the view's objects as they were.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "iev_bytes.h"
#include "io/image_io.h"
#include "support/test_support.h"
#include "vect_fixture.h"

namespace vm::test {
namespace {

// Serialises the object `hobj`, or all objects by default, to memory. A failed save is recorded as
// a test failure, but whatever bytes were written are still returned.
std::vector<uint8_t> saved(TImageVect& view, int hobj = TImageVect::kAllObjects) {
  TIEMemoryStream out;
  EXPECT_TRUE(view.SaveToStreamIEV(out, hobj));
  return out.TakeData();
}

// With `append` false, the load replaces the view's objects; with true, it adds to them.
bool load(TImageVect& view, const std::vector<uint8_t>& bytes, bool append = false) {
  TIEMemoryStream in = TIEMemoryStream::View(bytes);
  return view.LoadFromStreamIEV(in, append);
}

// Walks the drawing order by index, mapping each index to its handle, so the result lists IDs from
// bottom to top.
std::vector<int> idsInOrder(const TImageVect& view) {
  std::vector<int> ids;
  for (int i = 0; i < view.ObjectsCount(); ++i) ids.push_back(view.Obj(view.GetObjFromIndex(i)).ID);
  return ids;
}

// Four distinct colours, so a swapped, flipped or shifted pixel is detected.
TIEBitmap twoByTwo() {
  TIEBitmap b;
  b.Allocate(2, 2, ie24RGB);
  b.SetPixels(0, 0, TRGB{10, 20, 30});
  b.SetPixels(1, 0, TRGB{40, 50, 60});
  b.SetPixels(0, 1, TRGB{70, 80, 90});
  b.SetPixels(1, 1, TRGB{100, 110, 120});
  return b;
}

class IevFileTest : public VectTest {
 protected:
  // A second view, so that every round trip is read into a view other than the one that wrote it.
  TImageVect other;  // where blocks are read back
};

TEST_F(IevFileTest, EveryKindTheViewerMakesSurvivesARoundTrip) {
  const int line = view.AddNewObject(iekLINE, TRect{90, 50, 10, 5}, 0x0000FF);
  view.SetObjEndShape(line, iesOutArrow);
  view.SetObjShapeWidth(line, 7);
  view.SetObjPenWidth(line, 3);
  const int box = view.AddNewObject(iekBOX, TRect{40, 30, 20, 10}, 0x00FF00);
  view.SetObjBrushStyle(box, bsSolid);
  view.SetObjBrushColor(box, 0x123456);
  view.SetObjTransparency(box, 128);
  view.SetObjGroupIndex(box, 4);
  const int ellipse = view.AddNewObject(iekELLIPSE, TRect{1, 2, 3, 4}, 0xFF0000);
  view.SetObjPenStyle(ellipse, psDot);

  const int memo = view.AddNewObject(iekMEMO, TRect{5, 5, 120, 60}, 0x0000FF);
  view.SetObjText(memo, QStringLiteral("Ab\nçΩ"));
  // The memo's formatting fields are set directly on the object; `m` is kept to compare against
  // after the round trip.
  TIEVObject& m = const_cast<TIEVObject&>(view.Obj(memo));
  TIECharInfo bold{0, QStringLiteral("Courier New"), -14, TFontStyles{fsBold}, 0x0000FF, 0xFFFFFF, bsClear, iejLeft};
  TIECharInfo centred{
      0, QStringLiteral("Arial"), -20, TFontStyles{fsItalic, fsUnderline}, 0x00FF00, 0x00FFFF, bsSolid, iejCenter};
  m.TextFormat = {bold, centred};
  // One entry per character of "Ab\nçΩ", each an index into TextFormat: "Ab" uses bold, and the
  // newline, ç and Ω use centred.
  m.TextFormatRef = {0, 0, 1, 1, 1};
  m.FontLocked = false;
  m.MemoMarginLeft = 2.5;
  m.LineSpace = 3;
  m.MemoCharsBrushStyle = bsClear;

  const int picture = view.AddNewObject(iekBITMAP, TRect{0, 0, 9, 9}, 0);
  view.SetObjBitmap(picture, twoByTwo());
  view.SetObjName(picture, "pictureé");
  view.SetObjUserData(picture, {1, 2, 3, 0, 255});
  view.SetObjID(picture, -7);

  ASSERT_TRUE(load(other, saved(view)));
  ASSERT_EQ(5, other.ObjectsCount());
  const auto rect = [&](int h) { return other.GetObjRect(h); };
  // Handles in `other` are 0 to 4 in creation order. The line's rectangle is not normalised, so
  // {90,50,10,5} keeps its reversed corners.
  EXPECT_EQ((TRect{90, 50, 10, 5}), rect(0)) << "a line keeps its direction";
  EXPECT_EQ(iesOutArrow, other.ObjEndShape(0));
  EXPECT_EQ(7, other.ObjShapeWidth(0));
  EXPECT_EQ(3, other.ObjPenWidth(0));
  EXPECT_EQ(0x0000FFu, other.ObjPenColor(0));
  // The box saved as {40,30,20,10} comes back as {20,10,40,30}.
  EXPECT_EQ((TRect{20, 10, 40, 30}), rect(1)) << "a box stays normalised";
  EXPECT_EQ(bsSolid, other.ObjBrushStyle(1));
  EXPECT_EQ(0x123456u, other.ObjBrushColor(1));
  EXPECT_EQ(128, other.ObjTransparency(1));
  EXPECT_EQ(4, other.ObjGroupIndex(1));
  EXPECT_EQ(iekELLIPSE, other.ObjKind(2));
  EXPECT_EQ(psDot, other.ObjPenStyle(2));

  const TIEVObject& back = other.Obj(3);
  EXPECT_EQ(m.Text, back.Text);
  EXPECT_EQ(m.TextFormatRef, back.TextFormatRef);
  ASSERT_EQ(2u, back.TextFormat.size());
  EXPECT_EQ(bold, back.TextFormat[0]);
  EXPECT_EQ(centred, back.TextFormat[1]);
  EXPECT_EQ(m.LogFont, back.LogFont);
  EXPECT_FALSE(back.FontLocked);
  EXPECT_EQ(2.5, back.MemoMarginLeft);
  EXPECT_EQ(3, back.LineSpace);
  EXPECT_EQ(bsClear, back.MemoCharsBrushStyle);

  EXPECT_EQ("pictureé", other.ObjName(4));
  EXPECT_EQ((std::vector<uint8_t>{1, 2, 3, 0, 255}), other.ObjUserData(4));
  EXPECT_EQ(-7, other.ObjID(4));
  ASSERT_NE(nullptr, other.ObjBitmap(4));
  EXPECT_TRUE(sameColours(twoByTwo(), *other.ObjBitmap(4)));
}

TEST_F(IevFileTest, AnEmptyViewWritesNoObjectsAndTheLengthIsTheFileSize) {
  ScratchDir dir;
  ASSERT_TRUE(view.SaveToFileIEV(dir / "empty.iev"));
  const std::vector<uint8_t> bytes = readFile(dir / "empty.iev");
  ASSERT_GE(bytes.size(), 20u);
  EXPECT_EQ(0, std::memcmp(bytes.data(), "IEV\x57", 4));
  // The fourth byte is version 87, and bytes 4 to 7 hold the block length, little-endian, equal to
  // the whole file's size.
  EXPECT_EQ(bytes.size(), size_t(bytes[4] | bytes[5] << 8 | bytes[6] << 16 | bytes[7] << 24));

  addBox(1);
  other.AddNewObject(iekBOX, TRect{0, 0, 5, 5}, 0);
  // The load is not appending, so the box `other` held beforehand is dropped. The load also
  // records the file type and name in the IO parameters.
  ASSERT_TRUE(other.LoadFromFileIEV(dir / "empty.iev"));
  EXPECT_EQ(0, other.ObjectsCount());
  EXPECT_EQ(ioIEV, other.IO().Params().FileType);
  EXPECT_EQ(dir / "empty.iev", other.IO().Params().FileName);
}

TEST_F(IevFileTest, HandlesAreGivenAfreshInDrawingOrderAndAppendingStacksAbove) {
  for (int id = 0; id < 6; ++id) addBox(id);
  // Handles 0, 2 and 5 remain. Putting 0 in front of 5 gives the drawing order 2, 5, 0.
  for (int h : {1, 3, 4}) view.RemoveObject(h);
  view.SetObjFrontOf(0, 5);  // drawing order: 2, 5, 0
  const std::vector<uint8_t> bytes = saved(view);

  ASSERT_TRUE(load(other, bytes));
  EXPECT_EQ((std::vector<int>{2, 5, 0}), idsInOrder(other));
  // The loaded objects get new handles 0, 1 and 2 in drawing order, not their saved handles.
  EXPECT_EQ((std::vector<int>{0, 1, 2}),
            (std::vector<int>{other.GetObjFromIndex(0), other.GetObjFromIndex(1), other.GetObjFromIndex(2)}));

  // Only object 5 is saved here, and appending places it above the three already loaded.
  ASSERT_TRUE(load(other, saved(view, 5), true));
  EXPECT_EQ((std::vector<int>{2, 5, 0, 5}), idsInOrder(other));
}

// --- blocks of old versions -------------------------------------------------------------------

// Items 1 to 12 of a record, as the given version holds them.
void recordHead(Bytes& b, int v, uint8_t kind, int x1, int y1, int x2, int y2) {
  // Each field is written only from the version that introduced it. The marks are re-set on every
  // call, so after several records they point at the last record's fields.
  if (v >= 60) b.i32(99);
  b.mark("x1").i32(x1).i32(y1).i32(x2).i32(y2).mark("kind").u8(kind);
  if (v >= 77) b.u8(0);
  if (v >= 82) b.u8(0);
  if (v >= 83) b.i32(0);
  if (v >= 86) b.i32(0);
  if (v >= 61) b.u8(0).f64(3.0).i32(2).i32(2);
  if (v >= 79) b.i32(100).u8(0).u8(0).u8(0);
  // The name is always written as byte text; its mark points at the text's length count.
  b.mark("name").text(u"n\u00e9", false);
  b.i32(42).i32(0x0000FF).mark("penstyle").u8(0).i32(2).i32(0xFFFFFF).mark("brushstyle").u8(1).u8(0x0F);
  if (v >= 61) b.i32(255);
  if (v >= 64) b.u8(0);
  if (v >= 81) b.mark("quality").u8(0);
  if (v >= 73) b.mark("userdata").i32(0);
}

TEST_F(IevFileTest, TheOldestVersionReadsItsIntegerScaleBmpPicturesByteTextsAndShortFonts) {
  TIEBitmap pic = twoByTwo();
  TImageIO bmpWriter(&pic);
  TIEMemoryStream bmp;
  ASSERT_TRUE(bmpWriter.SaveToStream(bmp, ioBMP));
  Bytes pictures;
  // The picture section holds a slot count of 2; each slot has a present flag, followed by the BMP
  // bytes when it is 1.
  pictures.i32(2).i32(1).raw(bmp.Data()).i32(0);  // a picture, then an empty slot

  Bytes body;
  body.i32(3);
  recordHead(body, 49, iekBITMAP, 0, 0, 9, 9);
  body.i32(0);  // BitmapIdx
  recordHead(body, 49, iekTEXT, 10, 10, 50, 20);
  body.text(u"Caf\u00e9", false).font(-13, 700, true, u"Verdana", false);
  recordHead(body, 49, iekMEMO, 0, 0, 60, 40);
  body.text(u"\u00e0b", false).font(-11, 400, false, u"Arial", false);
  body.i32(0).i32(0);  // a reference for each character, always there before version 67
  // One format entry. Its name takes a length byte plus 255 bytes (5 for "Times", 250 zeros), and
  // its alignment byte of 2 is read back as iejCenter.
  body.i32(1).i32(0).u8(5).raw("Times").zeros(250).i32(-12).u8(1).zeros(3).i32(0xFF).i32(0xFFFFFF).u8(1).u8(2).zeros(2);
  body.u8(0).u8(0).i32(1).i32(0).u8(5).u8(0).i32(0);  // FontLocked .. MemoFixedHeight
  // Version 49 stores the scale as an Integer rather than a double, which block() handles.
  const std::vector<uint8_t> file = block(49, pictures, body);

  ASSERT_TRUE(load(other, file));
  ASSERT_EQ(3, other.ObjectsCount());
  ASSERT_NE(nullptr, other.ObjBitmap(0));
  EXPECT_TRUE(sameColours(twoByTwo(), *other.ObjBitmap(0)));
  EXPECT_EQ("n\u00e9", other.ObjName(0));
  EXPECT_EQ(QString::fromUtf8("Caf\u00e9"), other.ObjText(1));
  EXPECT_EQ(QStringLiteral("Verdana"), other.ObjFontName(1));
  EXPECT_EQ(-13, other.ObjFontHeight(1));
  EXPECT_EQ((TFontStyles{fsBold, fsItalic}), other.ObjFontStyles(1));
  EXPECT_TRUE(other.ObjTextEditable(1)) << "true before version 74";
  EXPECT_EQ(255, other.ObjTransparency(1)) << "opaque before version 61";
  EXPECT_EQ(QString::fromUtf8("\u00e0b"), other.ObjText(2));
  ASSERT_EQ(1u, other.Obj(2).TextFormat.size());
  EXPECT_EQ(QStringLiteral("Times"), other.Obj(2).TextFormat[0].name);
  EXPECT_EQ(iejCenter, other.Obj(2).TextFormat[0].align);
  EXPECT_EQ(bsSolid, other.ObjMemoCharsBrushStyle(2)) << "solid before version 76";
}

TEST_F(IevFileTest, Version84KeepsByteTextsAndShortFonts) {
  Bytes body;
  body.i32(1);
  recordHead(body, 84, iekTEXT, 10, 10, 50, 20);
  // Text and font are written as bytes, not UTF-16, even at version 84.
  body.u8(iejRight).u8(1).text(u"\u00c5ngstr\u00f6m", false).font(-16, 400, false, u"Tahoma", false);
  body.i32(0).u8(1);  // no curve; MaintainTextAlignmentOnRotate
  body.u8(0);         // TextEditable
  // A picture section with no slots.
  ASSERT_TRUE(load(other, block(84, Bytes().i32(0), body)));
  ASSERT_EQ(1, other.ObjectsCount());
  EXPECT_EQ(QString::fromUtf8("\u00c5ngstr\u00f6m"), other.ObjText(0));
  EXPECT_EQ(QStringLiteral("Tahoma"), other.ObjFontName(0));
  EXPECT_EQ(iejRight, other.ObjTextAlign(0));
  EXPECT_TRUE(other.ObjTextAutoSize(0));
  EXPECT_TRUE(other.ObjTextMaintainAlignmentOnRotate(0));
  EXPECT_FALSE(other.ObjTextEditable(0));
}

// The small files of tests/data/iev (the fuzz target's seeds), each of another version.
struct SeedFile {
  const char* name;
  int objects;
};

class SeedFileTest : public IevFileTest, public ::testing::WithParamInterface<SeedFile> {};

TEST_P(SeedFileTest, Loads) {
  ASSERT_TRUE(other.LoadFromFileIEV(sourceDir() / "tests/data/iev" / GetParam().name));
  EXPECT_EQ(GetParam().objects, other.ObjectsCount());
}

INSTANTIATE_TEST_SUITE_P(Versions, SeedFileTest,
                         ::testing::Values(SeedFile{"empty.iev", 0}, SeedFile{"kinds.iev", 5},
                                           SeedFile{"v49_text.iev", 1}, SeedFile{"v50_bmp_picture.iev", 1},
                                           SeedFile{"v58_png_alpha.iev", 1}, SeedFile{"v84_text.iev", 2}),
                         [](const auto& info) {
                           // Uses the file name up to its first dot, for example "v49_text" for
                           // "v49_text.iev", since gtest parameter names cannot contain dots.
                           return std::string(info.param.name).substr(0, std::string(info.param.name).find('.'));
                         });

TEST_F(IevFileTest, PicturesBeforeVersion51AreBmpFiles) {
  ASSERT_TRUE(other.LoadFromFileIEV(sourceDir() / "tests/data/iev/v50_bmp_picture.iev"));
  const TIEBitmap* picture = other.ObjBitmap(0);
  ASSERT_NE(nullptr, picture);
  EXPECT_EQ((TRGB{0, 0, 255}), picture->GetPixels(0, 0));
  EXPECT_EQ((TRGB{0, 255, 0}), picture->GetPixels(1, 1));
}

TEST_F(IevFileTest, VersionsFrom55To60KeepPictureAlphaBottomRowFirst) {
  ASSERT_TRUE(other.LoadFromFileIEV(sourceDir() / "tests/data/iev/v58_png_alpha.iev"));
  TIEBitmap picture = *other.ObjBitmap(0);
  TIEBitmap& alpha = *picture.AlphaChannel();
  // The expected values follow the image's top-down positions, so the loader must turn the stored
  // bottom-first alpha rows around.
  EXPECT_EQ((std::vector<int>{0xFF, 0x40, 0x00, 0x80}),
            (std::vector<int>{alpha.GetPixels_ie8(0, 0), alpha.GetPixels_ie8(1, 0), alpha.GetPixels_ie8(0, 1),
                              alpha.GetPixels_ie8(1, 1)}));
}

// --- damaged blocks -----------------------------------------------------------------------

// A block of the current version with a record of each shape the checks look at.
Bytes currentBody() {
  // Top level holds 5 records: memo, line, polyline, ruler, and a container of kind iekNONE that
  // holds the extended record. Loading gives 5 objects, since the container itself makes none, so
  // a count of 6 asks for a record past the end.
  Bytes b;
  b.mark("count").i32(5);
  recordHead(b, 87, iekMEMO, 0, 0, 40, 40);
  b.mark("text").text(u"ab", true).font(-12, 400, false, u"Arial", true);
  b.u8(1).i32(0).mark("ref").i32(0).mark("formats").i32(1);
  b.i32(0)
      .u8(5)
      .raw("Arial")
      .zeros(250)
      .i32(-12)
      .u8(0)
      .zeros(3)
      .i32(0)
      .i32(0xFFFFFF)
      .mark("fmtbrush")
      .u8(1)
      .mark("fmtalign")
      .u8(0)
      .zeros(2);
  // The memo's picture index 0 refers to the single slot from onePicture, which is why 1 and -2
  // must be refused.
  b.u8(1).u8(0).i32(0).i32(0).u8(0).mark("align").u8(0).i32(0).u8(1).mark("memobitmap").i32(0).u8(0);
  // The first of the four margins, rewritten in place by NonFiniteAndOutOfRangeMarginsAreRefused.
  b.mark("margin").f64(1.0).f64(0).f64(0).f64(0).u8(0).u8(1);
  recordHead(b, 87, iekLINE, 0, 0, 10, 10);
  b.mark("shape").u8(0).u8(2).i32(5).i32(5).u8(1);
  recordHead(b, 87, iekPOLYLINE, 0, 0, 10, 10);
  b.u8(1).mark("points").i32(2).i32(0).i32(0).i32(5).i32(5).i32(0).i32(0).i32(10).i32(10).u8(0);
  recordHead(b, 87, iekRULER, 0, 0, 10, 10);
  b.u8(1).mark("unit").u8(0).mark("rulertype").u8(0).u8(0);
  recordHead(b, 87, iekNONE, 0, 0, 10, 10);
  b.mark("nested").i32(1).u8(1);
  recordHead(b, 87, iekEXTENDED, 0, 0, 10, 10);
  b.u8(0).u8(0).text(u"x", true).u8(0).mark("curve").i32(0).u8(0).u8(1).mark("plugin").u8(0);
  return b;
}

Bytes onePicture() {
  TIEBitmap pic = twoByTwo();
  TImageIO pngWriter(&pic);
  TIEMemoryStream png;
  pngWriter.SaveToStream(png, ioPNG);
  Bytes p;
  // The mark sits on the slot count, so a mutation of "pictures" changes the number of slots.
  p.mark("pictures").i32(1).i32(1).raw(png.Data());
  return p;
}

TEST_F(IevFileTest, TheHandBuiltCurrentBlockIsSound) {
  ASSERT_TRUE(load(other, block(87, onePicture(), currentBody())));
  EXPECT_EQ(5, other.ObjectsCount()) << "the container of kind iekNONE makes no object";
  EXPECT_NE(nullptr, other.ObjBitmap(0)) << "the memo's picture";
}

// The view's objects before a failed load: they must be the same afterwards.
class DamagedBlockTest : public IevFileTest {
 protected:
  void SetUp() override {
    // Every damaged load starts from `other` holding boxes with IDs 1 and 2, so a refused load can
    // be checked to leave exactly those.
    addBox(1);
    addBox(2);
    ASSERT_TRUE(load(other, saved(view)));
  }
  void expectRefusedAndUnchanged(const std::vector<uint8_t>& bytes, const std::string& what) {
    EXPECT_FALSE(load(other, bytes)) << what;
    EXPECT_EQ((std::vector<int>{1, 2}), idsInOrder(other)) << what;
  }
};

TEST_F(DamagedBlockTest, VersionsOutsideTheReadRangeAreRefused) {
  // 48 and 88 lie just outside the accepted range 49 to 87, and 0 and 255 are the byte's extremes.
  // Index 3 is the version byte.
  for (uint8_t v : {uint8_t(48), uint8_t(88), uint8_t(0), uint8_t(255)}) {
    std::vector<uint8_t> bytes = block(87, Bytes().i32(0), Bytes().i32(0));
    bytes[3] = v;
    expectRefusedAndUnchanged(bytes, "version " + std::to_string(v));
  }
  // A wrong magic, with the rest of the header otherwise plausible.
  expectRefusedAndUnchanged({'I', 'E', 'W', 87, 0, 0, 0, 0}, "magic");
}

TEST_F(DamagedBlockTest, EveryPrefixOfASoundBlockIsRefused) {
  const std::vector<uint8_t> whole = block(87, onePicture(), currentBody());
  // Every strict prefix, from empty up to one byte short, must fail; the whole block is loaded in
  // TheHandBuiltCurrentBlockIsSound.
  for (size_t n = 0; n < whole.size(); ++n)
    expectRefusedAndUnchanged(std::vector<uint8_t>(whole.begin(), whole.begin() + std::ptrdiff_t(n)),
                              "prefix " + std::to_string(n));
}

struct Mutation {
  const char* field;
  int64_t value;
  bool byte;
};

class MutatedBlockTest : public DamagedBlockTest, public ::testing::WithParamInterface<Mutation> {};

TEST_P(MutatedBlockTest, IsRefusedAndChangesNothing) {
  const Mutation m = GetParam();
  Bytes body = currentBody();
  Bytes pictures = onePicture();
  // Only "pictures" is marked outside the body. Marks made by recordHead refer to its last call,
  // the iekEXTENDED record.
  Bytes& target = body.marks.count(m.field) ? body : pictures;
  if (m.byte) {
    target.setU8(m.field, uint8_t(m.value));
  } else {
    target.setI32(m.field, int32_t(m.value));
  }
  expectRefusedAndUnchanged(block(87, pictures, body), m.field);
}

INSTANTIATE_TEST_SUITE_P(
    CountsIndexesAndEnumerations, MutatedBlockTest,
    ::testing::Values(Mutation{"count", 0x7FFFFFFF, false}, Mutation{"count", -1, false}, Mutation{"count", 6, false},
                      Mutation{"pictures", 0x40000000, false}, Mutation{"pictures", -2, false},
                      Mutation{"name", 0x7FFFFFF0, false}, Mutation{"name", -5, false},
                      Mutation{"userdata", 0x7FFFFFF0, false}, Mutation{"text", 0x20000000, false},
                      Mutation{"text", -1, false}, Mutation{"formats", 0x00FFFFFF, false}, Mutation{"ref", 1, false},
                      Mutation{"ref", -1, false}, Mutation{"memobitmap", 1, false}, Mutation{"memobitmap", -2, false},
                      Mutation{"points", 0x10000000, false}, Mutation{"points", -1, false},
                      Mutation{"curve", 0x08000000, false}, Mutation{"nested", 0x7FFFFFFF, false},
                      Mutation{"x1", (1 << 24) + 1, false}, Mutation{"x1", -(1 << 24) - 1, false},
                      Mutation{"kind", 13, true}, Mutation{"penstyle", 9, true}, Mutation{"brushstyle", 8, true},
                      Mutation{"shape", 3, true}, Mutation{"align", 4, true}, Mutation{"fmtalign", 4, true},
                      Mutation{"fmtbrush", 8, true}, Mutation{"quality", 7, true}, Mutation{"unit", 4, true},
                      Mutation{"rulertype", 4, true}, Mutation{"plugin", 1, true}),
    [](const auto& info) { return std::string(info.param.field) + "_" + std::to_string(info.index); });

TEST_F(DamagedBlockTest, NonFiniteAndOutOfRangeMarginsAreRefused) {
  for (double bad : {std::nan(""), double(INFINITY), -1.0, 101.0}) {
    Bytes body = currentBody();
    Bytes margin;
    margin.f64(bad);
    // Overwrites the 8 bytes of the first margin with the bad double.
    std::copy(margin.b.begin(), margin.b.end(), body.b.begin() + std::ptrdiff_t(body.marks.at("margin")));
    expectRefusedAndUnchanged(block(87, onePicture(), body), "margin " + std::to_string(bad));
  }
}

TEST_F(DamagedBlockTest, NestingDeeperThanTheLimitIsRefused) {
  // Nests `depth` iekNONE containers, each with a count of 1, around a single box.
  const auto nested = [](int depth) {
    Bytes b;
    b.i32(1);
    for (int i = 0; i < depth; ++i) {
      recordHead(b, 87, iekNONE, 0, 0, 1, 1);
      b.i32(1).u8(1);
    }
    recordHead(b, 87, iekBOX, 0, 0, 1, 1);
    return b.u8(1);
  };
  // Appended to the two boxes from SetUp: 16 levels load, and the containers add no objects,
  // giving 3.
  EXPECT_TRUE(load(other, block(87, Bytes().i32(0), nested(16)), true));
  EXPECT_EQ(3, other.ObjectsCount());
  // One level more is refused, and the count stays at 3.
  EXPECT_FALSE(load(other, block(87, Bytes().i32(0), nested(17)), true));
  EXPECT_EQ(3, other.ObjectsCount());
}

}  // namespace
}  // namespace vm::test
