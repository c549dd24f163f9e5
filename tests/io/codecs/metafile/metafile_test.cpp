// Metafile import: the raster size rule, header detection, the records the player draws
// (from files built here record by record), transparency, and damaged or hostile files.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "image/global_settings.h"
#include "io/codecs/metafile/metafile.h"
#include "io/codecs/metafile/metafile_import.h"
#include "io/image_io.h"
#include "support/test_support.h"
#include "io/codecs/metafile/metafile_builder.h"

namespace vm::test {
namespace {

// Each test reads the drawing back through the general image loader, so metafile import must be
// registered once before any test runs; SetUpTestSuite does that for the whole suite.
class Metafile : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { installMetafileImport(); }

  // One load's outcome: whether the loader accepted the bytes, the bitmap it filled and the
  // parameters it reported, kept together so a failed load can still be inspected.
  struct Loaded {
    bool ok;
    std::unique_ptr<TIEBitmap> bitmap;
    TIOParams params;
  };
  static Loaded load(const std::vector<uint8_t>& bytes) {
    auto bitmap = std::make_unique<TIEBitmap>();
    TImageIO io(bitmap.get());
    TIEMemoryStream stream(bytes);
    const bool ok = io.LoadFromStream(stream);
    // The parameters are copied out of the loader before it goes out of scope, while the bitmap's
    // ownership moves to the caller.
    return {ok, std::move(bitmap), io.Params()};
  }
  // A bitmap without an alpha channel counts as fully opaque, so tests can ask for transparency
  // whether or not the player added a channel.
  static int alphaAt(const TIEBitmap& b, int x, int y) {
    return b.HasAlphaChannel() ? b.AlphaChannelOpt()->Scanline(y)[x] : 255;
  }
};

TEST_F(Metafile, RasterSizeRule) {
  struct Case {
    int64_t mw, mh;
    int width, height;
    int w, h;
  };
  // Fields are drawing width and height, requested width and height, then the expected raster
  // size. A -1 request follows the drawing's proportions: 400 x 300 with width 200 gives 200 x
  // 150. A 0 x 0 request keeps the drawing's own size. With no request, the longer side is held to
  // the limit passed below: 20000 x 5000 becomes 8000 x 2000.
  const Case cases[] = {
      {400, 300, -1, -1, 400, 300},     {20000, 5000, -1, -1, 8000, 2000}, {5000, 20000, -1, -1, 2000, 8000},
      {9000, 9000, -1, -1, 8000, 8000}, {20000, 1, -1, -1, 8000, 1},       {400, 300, 200, -1, 200, 150},
      {400, 300, -1, 150, 200, 150},    {400, 300, 50, 60, 50, 60},        {400, 300, 0, 0, 400, 300},
      {INT_MAX, INT_MAX, -1, 7, 7, 7},  {1, INT_MAX, 5, -1, 1, 8000},      {1, 9000, -1, -1, 1, 8000},
  };
  for (const auto& c : cases) {
    // 8000 is the cap on each side of the raster for every case here.
    const auto size = drawingRasterSize(c.mw, c.mh, c.width, c.height, 8000);
    EXPECT_EQ(size.width, c.w) << c.mw << "x" << c.mh << " " << c.width << "," << c.height;
    EXPECT_EQ(size.height, c.h) << c.mw << "x" << c.mh << " " << c.width << "," << c.height;
  }
}

TEST_F(Metafile, DrawingsOpenAtTheirSizeWithUntouchedAreasTransparent) {
  // The frame is 400 x 300 reference pixels, so the raster is the same size and one logical unit
  // is one pixel.
  const auto file = EmfBuilder(400, 300).brush(1, colorRef(255, 0, 0)).select(1).nullPen().rectangle(100, 100, 300, 200).bytes();
  const auto r = load(file);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.bitmap->Width(), 400);
  EXPECT_EQ(r.bitmap->Height(), 300);
  EXPECT_EQ(r.bitmap->PixelFormat(), ie24RGB);
  // EMF loads report file type 10 and WMF loads report 9 (see PlaceableWmfRecords).
  EXPECT_EQ(r.params.DpiX(), 300);
  EXPECT_EQ(r.params.FileType, 10);
  // (5, 5) lies outside the rectangle and was never painted, so it reads back transparent rather
  // than white.
  EXPECT_EQ(alphaAt(*r.bitmap, 5, 5), 0);
  EXPECT_EQ(alphaAt(*r.bitmap, 200, 150), 255);
  // A red brush reads back as {0, 0, 255}, so TRGB lists blue, then green, then red.
  EXPECT_EQ(r.bitmap->GetPixels(200, 150), (TRGB{0, 0, 255}));
}

TEST_F(Metafile, LargeDrawingsAreBounded) {
  // Reference device of 10 px/mm: a frame of n pixels is n * 10 hundredths of a mm.
  const std::pair<int, int> sizes[][2] = {{{20000, 5000}, {8000, 2000}}, {{5000, 20000}, {2000, 8000}},
                                          {{9000, 9000}, {8000, 8000}}, {{20000, 1}, {8000, 1}}};
  for (const auto& [drawing, expected] : sizes) {
    TIEBitmap bitmap;
    TImageIO io(&bitmap);
    // ParamsFromStream reports the bounded size from the header alone, without playing the
    // records.
    TIEMemoryStream stream(EmfBuilder(drawing.first, drawing.second).bytes());
    ASSERT_TRUE(io.ParamsFromStream(stream));
    EXPECT_EQ(io.Params().Width, expected.first);
    EXPECT_EQ(io.Params().Height, expected.second);
  }
  // A full load must give the same capped raster as the header-only query.
  const auto r = load(EmfBuilder(20000, 5000).bytes());
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.bitmap->Width(), 8000);
  EXPECT_EQ(r.bitmap->Height(), 2000);
}

TEST_F(Metafile, KeyColourAreasBecomeTransparent) {
  // The two halves differ by one unit of blue. Only the left half's exact colour is the key that
  // turns transparent; the right half stays opaque.
  const auto file = EmfBuilder(100, 100)
                        .brush(1, colorRef(255, 254, 253)).select(1).nullPen().rectangle(0, 0, 50, 100)
                        .brush(2, colorRef(255, 254, 252)).select(2).rectangle(50, 0, 100, 100)
                        .bytes();
  const auto r = load(file);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(alphaAt(*r.bitmap, 20, 50), 0);
  EXPECT_EQ(alphaAt(*r.bitmap, 80, 50), 255);
}

// Each record draws a red shape over the middle of a 100 x 100 EMF (one logical unit per
// pixel of the reference device, whose frame maps onto the 100 x 100 raster).
TEST_F(Metafile, EmfRecordsDrawTheirShapes) {
  struct Case {
    const char* name;
    std::function<void(EmfBuilder&)> draw;
    std::pair<int, int> inside;  // a target pixel the shape covers
    std::pair<int, int> outside;  // one it does not
  };
  // Record numbers are the standard EMF types. 44 is a rounded rectangle, 47 a pie and 46 a chord,
  // both drawn counterclockwise from the radial at (80, 50). 3 is a polygon with 32-bit points and
  // 91 a set of polygons with 16-bit points. 59 to 62 begin, move, line, close, end and fill a
  // path. 35 sets the world transform, 17, 9 and 11 set the mapping, 30 and 29 intersect and
  // exclude clip rectangles, and 33 and 34 save and restore the state. 76 is a bit blit whose
  // raster operation copies the brush pattern.
  const Case cases[] = {
      {"rectangle", [](EmfBuilder& b) { b.rectangle(30, 30, 70, 70); }, {50, 50}, {20, 20}},
      {"rounded rectangle", [](EmfBuilder& b) { b.record(44, {30, 30, 70, 70, 20, 20}); }, {50, 50}, {31, 31}},
      {"ellipse", [](EmfBuilder& b) { b.ellipse(30, 30, 70, 70); }, {50, 50}, {32, 32}},
      {"pie", [](EmfBuilder& b) { b.record(47, {20, 20, 80, 80, 80, 50, 50, 20}); }, {60, 40}, {40, 60}},
      {"chord", [](EmfBuilder& b) { b.record(46, {20, 20, 80, 80, 80, 50, 20, 50}); }, {50, 40}, {50, 60}},
      {"polygon16", [](EmfBuilder& b) { b.poly16(86, {{30, 30}, {70, 30}, {50, 70}}); }, {50, 40}, {35, 65}},
      {"polygon", [](EmfBuilder& b) { b.record(3, {0, 0, 0, 0, 3, 30, 30, 70, 30, 50, 70}); }, {50, 40}, {35, 65}},
      {"polypolygon16",
       [](EmfBuilder& b) {
         // Fields are bounds, 2 polygons, 6 points, counts 3 and 3, and then x | y << 16 points.
         // The second triangle, (60,60) (90,60) (75,90), holds (75, 70), and the point between the
         // triangles stays empty.
         b.record(91, {0, 0, 0, 0, 2, 6, 3, 3, 10 | 10 << 16, 30 | 10 << 16, 20 | 30 << 16,
                       60 | 60 << 16, 90 | 60 << 16, 75 | 90 << 16});
       },
       {75, 70}, {50, 50}},
      {"path",
       [](EmfBuilder& b) {
         b.record(59, {}).record(27, {30, 30}).record(54, {70, 30}).record(54, {70, 70}).record(61, {});
         b.record(60, {}).record(62, {0, 0, 0, 0});
       },
       {60, 40}, {35, 60}},
      {"world transform",
       [](EmfBuilder& b) {
         // A scale of 2 maps the rectangle 30..40 onto 60..80, so (70, 70) is covered and the
         // untransformed (35, 35) is not.
         const float m[6] = {2, 0, 0, 2, 0, 0};
         std::vector<int32_t> f(6);
         std::memcpy(f.data(), m, sizeof m);
         b.record(35, f).rectangle(30, 30, 40, 40);
       },
       {70, 70}, {35, 35}},
      {"anisotropic mapping",
       [](EmfBuilder& b) {
         // Map mode 8 is anisotropic. A window of 10 on a viewport of 100 scales by 10, so 3..7
         // becomes 30..70.
         b.record(17, {8}).record(9, {10, 10}).record(11, {100, 100}).rectangle(3, 3, 7, 7);
       },
       {50, 50}, {20, 20}},
      {"clip rectangle", [](EmfBuilder& b) { b.record(30, {0, 0, 50, 100}).rectangle(30, 30, 70, 70); }, {40, 50}, {60, 50}},
      {"clip excluded", [](EmfBuilder& b) { b.record(29, {0, 0, 50, 100}).rectangle(30, 30, 70, 70); }, {60, 50}, {40, 50}},
      {"saved state restored",
       [](EmfBuilder& b) {
         // Restoring one level back (-1) undoes the selection of the blue brush, so the rectangle
         // is still filled red.
         b.record(33, {}).brush(3, colorRef(0, 0, 255)).select(3).record(34, {-1}).rectangle(30, 30, 70, 70);
       },
       {50, 50}, {20, 20}},
      {"pattern blit", [](EmfBuilder& b) { b.record(76, {0, 0, 0, 0, 30, 30, 40, 40, 0xF00021, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}); },
       {50, 50}, {20, 20}},
  };
  // Every case starts from a red brush and a null pen, so each inside pixel must read back exactly
  // red, with no outline colour mixed in.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EmfBuilder b(100, 100);
    b.brush(1, colorRef(255, 0, 0)).select(1).nullPen();
    c.draw(b);
    const auto r = load(b.bytes());
    ASSERT_TRUE(r.ok);
    const auto [ix, iy] = c.inside;
    const auto [ox, oy] = c.outside;
    EXPECT_EQ(alphaAt(*r.bitmap, ix, iy), 255);
    EXPECT_EQ(r.bitmap->GetPixels(ix, iy), (TRGB{0, 0, 255}));
    EXPECT_EQ(alphaAt(*r.bitmap, ox, oy), 0);
  }
}

TEST_F(Metafile, PensLinesAndText) {
  EmfBuilder b(200, 100);
  // A 4-pixel blue pen draws from (10, 50) to (190, 50); type 27 moves to the start and 54 draws
  // the line.
  b.pen(1, 0, 4, colorRef(0, 0, 255)).select(1).record(27, {10, 50}).record(54, {190, 50});
  // Record 24 sets the text colour to green and record 18 with value 1 sets a transparent text
  // background. The -20 font height asks for a character height, as in a GDI font.
  b.font(2, -20).select(2).record(24, {int32_t(colorRef(0, 128, 0))}).record(18, {1});
  b.text(10, 70, u"Hello");
  const auto r = load(b.bytes());
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.bitmap->GetPixels(100, 50), (TRGB{255, 0, 0}));
  // Glyph shapes depend on the installed fonts, so the test only counts opaque greenish pixels
  // under the text instead of checking exact positions.
  int green = 0;
  for (int y = 70; y < 100; ++y)
    for (int x = 10; x < 120; ++x) green += alphaAt(*r.bitmap, x, y) == 255 && r.bitmap->GetPixels(x, y).g > 60;
  EXPECT_GT(green, 20);
}

TEST_F(Metafile, PlaceableWmfRecords) {
  WmfBuilder w(100, 80);
  // Objects take table slots in the order they are created: the green brush is 0 and the null pen
  // (style 5) is 1.
  w.brush(colorRef(0, 255, 0)).pen(5, 0, 0).select(0).select(1).rectangle(10, 10, 50, 70);
  // 0x0209 sets the text colour to black and 0x0102 with value 1 makes the text background
  // transparent.
  w.record(0x0209, {0, 0}).record(0x0102, {1}).textOut(60, 20, "Hi");
  w.ellipse(60, 40, 95, 75);
  const auto r = load(w.bytes());
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.params.FileType, 9);
  EXPECT_EQ(r.bitmap->Width(), 100);
  EXPECT_EQ(r.bitmap->Height(), 80);
  EXPECT_EQ(r.bitmap->GetPixels(30, 40), (TRGB{0, 255, 0}));
  // (77, 57) is the ellipse's centre, while (61, 41) lies inside its bounding box but outside the
  // curve.
  EXPECT_EQ(r.bitmap->GetPixels(77, 57), (TRGB{0, 255, 0}));
  EXPECT_EQ(alphaAt(*r.bitmap, 5, 5), 0);
  EXPECT_EQ(alphaAt(*r.bitmap, 61, 41), 0);
}

// A WMF's picture is its window at the header's size while the records draw inside it, and
// what they draw, at the same scale, once they draw beyond it (as the platform's renderer and
// libwmf frame such files): shapes count whole, even where a clip rectangle cuts them.
TEST_F(Metafile, WmfPicturesFrameWhatTheRecordsDraw) {
  const auto red = colorRef(255, 0, 0);
  const auto redShapes = [&](WmfBuilder w) -> WmfBuilder { return w.brush(red).pen(5, 0, 0).select(0).select(1); };
  // 22 bytes are the placeable header: a 4-byte key followed by nine 16-bit words.
  const auto withoutPlaceableHeader = [](std::vector<uint8_t> bytes) {
    bytes.erase(bytes.begin(), bytes.begin() + 22);
    return bytes;
  };
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    int width, height;
    std::vector<std::pair<int, int>> drawn, empty;  // raster pixels
  };
  // Shapes spanning x 20..130 and y 30..140 give a 110 x 110 frame whose origin is (20, 30).
  // Raster (108, 48) is therefore logical (128, 78), and (60, 90) falls in the gap between the
  // shapes. 0x0416 clips to 0..100 with its parameters in bottom, right, top, left order. Raster
  // (100, 20), logical (120, 50), is cut away by that clip, yet the frame still spans both shapes
  // whole. 0x020B and 0x020C set the window origin and extent: 200 units over a 100-pixel box is 2
  // units a pixel, so the 200 x 100 rectangle becomes 100 x 50.
  const Case cases[] = {
      {"inside the window", redShapes(WmfBuilder(100, 80)).rectangle(20, 20, 60, 50).bytes(), 100, 80,
       {{40, 35}}, {{5, 5}, {90, 70}}},
      {"an outline on the window's edges",
       WmfBuilder(100, 80).brush(red).pen(0, 1, 0).select(0).select(1).rectangle(0, 0, 100, 80).bytes(), 100, 80,
       {{50, 40}}, {}},
      {"past the right and bottom edges",
       redShapes(WmfBuilder(100, 100)).rectangle(20, 30, 130, 80).rectangle(20, 100, 40, 140).bytes(), 110, 110,
       {{1, 1}, {108, 48}, {10, 108}}, {{60, 90}}},
      {"past the edges of a clipped window",
       redShapes(WmfBuilder(100, 100)).record(0x0416, {100, 100, 0, 0}).rectangle(20, 30, 130, 80).rectangle(20, 100, 40, 140).bytes(),
       110, 110, {{1, 1}, {75, 48}}, {{60, 90}, {100, 20}}},
      {"past the left and top edges", redShapes(WmfBuilder(100, 100)).rectangle(-30, -20, 50, 60).bytes(), 80, 80,
       {{1, 1}, {78, 78}}, {}},
      {"a window set by the records",  // 2 units a pixel
       redShapes(WmfBuilder(100, 100)).record(0x020B, {0, 0}).record(0x020C, {200, 200}).rectangle(100, 60, 300, 160).bytes(),
       100, 50, {{1, 1}, {98, 48}}, {}},
      {"no placeable header and no window", withoutPlaceableHeader(redShapes(WmfBuilder(1, 1)).rectangle(10, 20, 50, 40).bytes()),
       40, 20, {{1, 1}, {38, 18}}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto r = load(c.file);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.bitmap->Width(), c.width);
    EXPECT_EQ(r.bitmap->Height(), c.height);
    // Pixel positions only mean something at the expected size, and could fall outside a smaller
    // raster.
    if (r.bitmap->Width() != c.width || r.bitmap->Height() != c.height) continue;
    for (const auto& [x, y] : c.drawn) {
      EXPECT_EQ(alphaAt(*r.bitmap, x, y), 255) << x << "," << y;
      EXPECT_EQ(r.bitmap->GetPixels(x, y), (TRGB{0, 0, 255})) << x << "," << y;
    }
    for (const auto& [x, y] : c.empty) EXPECT_EQ(alphaAt(*r.bitmap, x, y), 0) << x << "," << y;
  }
}

// Windows and shapes far apart at hostile scales: the frame stays finite and the raster bounded.
TEST_F(Metafile, HostileWmfFramesAreBounded) {
  SettingsGuard guard;
  // The 64-pixel cap makes any runaway frame show up as a raster size failure instead of a huge
  // allocation.
  IEGlobalSettings().MaxImageEMFSize = 64;
  const auto farShapes = [](WmfBuilder w) {
    // The rectangle and the ellipse sit at opposite ends of the 16-bit coordinate range, so their
    // union is as wide as a frame can be.
    return w.brush(0).select(0).rectangle(-32768, -32768, 32767, -32000).ellipse(32000, 32000, 32767, 32767).bytes();
  };
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
  };
  const Case cases[] = {
      {"a window of one unit on a large box", farShapes(WmfBuilder(30000, 30000).record(0x020C, {1, 1}))},
      {"a window of no extent", farShapes(WmfBuilder(100, 100).record(0x020C, {0, 0}))},
      {"a mirrored window", farShapes(WmfBuilder(100, 100).record(0x020C, {-1, 1}))},
      {"a box of no extent", farShapes(WmfBuilder(0, 0))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto r = load(c.file);
    ASSERT_TRUE(r.ok);
    EXPECT_GE(r.bitmap->Width(), 1);
    EXPECT_LE(r.bitmap->Width(), 64);
    EXPECT_GE(r.bitmap->Height(), 1);
    EXPECT_LE(r.bitmap->Height(), 64);
  }
}

// LibreOffice wrote this SVG drawing (a triangle on a page that holds it) with the triangle
// past the window it sets: the picture shows the whole triangle, cut only by the file's clip
// rectangle at the window's right edge.
TEST_F(Metafile, LibreOfficeExportWithShapesPastItsWindow) {
  // The picture is 180 x 120 even though the triangle goes past the window the file sets.
  const auto r = load(readFile(sourceDir() / "tests" / "data" / "wmf" / "libreoffice-triangle-past-its-window.wmf"));
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(r.bitmap->Width(), 180);
  ASSERT_EQ(r.bitmap->Height(), 120);
  for (const auto& [x, y] : {std::pair{10, 3}, {170, 3}, {90, 115}}) {
    EXPECT_EQ(alphaAt(*r.bitmap, x, y), 255) << x << "," << y;
    EXPECT_GT(r.bitmap->GetPixels(x, y).g, 120) << x << "," << y;
  }
  // (177, 3) lies inside the triangle's span but past the file's clip at the window's right edge,
  // so it must stay transparent.
  for (const auto& [x, y] : {std::pair{177, 3}, {10, 100}, {170, 100}}) EXPECT_EQ(alphaAt(*r.bitmap, x, y), 0) << x << "," << y;
}

TEST_F(Metafile, HeaderTypes) {
  EXPECT_TRUE(TIEMetafile(WmfBuilder(10, 10).bytes()).IsWmf());
  EXPECT_TRUE(TIEMetafile(EmfBuilder(10, 10).bytes()).IsEmf());
  for (int dual : {0, 1}) {
    // An EMF+ header in a comment right after the EMF header.
    const auto file = EmfBuilder(10, 10).record(70, {24, 0x2B464D45, 0x4001 | dual << 16, 28, 16, int32_t(0xDBC01002), 0, 96, 96}).bytes();
    const TIEMetafile m(file);
    EXPECT_TRUE(m.IsEmfPlus());
    EXPECT_EQ(m.IsEmfPlusDual(), dual == 1);
    // A file flagged as EMF+ does not also report plain EMF, even when it is dual.
    EXPECT_FALSE(m.IsEmf());
  }
  // A buffer of zeros has no valid header, so the metafile reports width 0.
  EXPECT_EQ(TIEMetafile(std::vector<uint8_t>(100, 0)).GetWidth(), 0);
}

// Damaged and hostile records: the drawing stops or skips them, never loops or reads past.
TEST_F(Metafile, HostileRecords) {
  // A zero size would never advance a reader that steps by record size.
  const std::vector<uint8_t> zeroSize = {70, 0, 0, 0, 0, 0, 0, 0};
  // The size 0x7FFFFFF0 claims far more bytes than the file holds.
  const std::vector<uint8_t> pastTheEnd = {43, 0, 0, 0, 0xF0, 0xFF, 0xFF, 0x7F};
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
  };
  // Each case carries a count, index or offset that points past its record or table. "restore"
  // asks for a relative level 100000 deep and an absolute level 77 that was never saved. The
  // hostile frame overwrites header bytes 24..39, which follow the type, size and bounds. The WMF
  // select case makes three brushes in a table of two objects.
  const Case cases[] = {
      {"EMF record of size 0", EmfBuilder(50, 50).raw(zeroSize).bytes()},
      {"EMF record past the end", EmfBuilder(50, 50).raw(pastTheEnd).bytes()},
      {"point count past the record", EmfBuilder(50, 50).record(86, {0, 0, 0, 0, 0x7FFFFFFF, 5}).bytes()},
      {"polypolygon counts that do not add up",
       EmfBuilder(50, 50).record(91, {0, 0, 0, 0, 2, 3, 0x7FFFFFFF, 4, 1, 2}).bytes()},
      {"object index out of range", EmfBuilder(50, 50).brush(0x7FFFFFF0, 0).select(0x7FFFFFF0).record(40, {-2}).bytes()},
      {"restore beyond the saved states", EmfBuilder(50, 50).record(34, {-100000}).record(34, {77}).bytes()},
      {"text offset past the record", EmfBuilder(50, 50).record(84, {0, 0, 0, 0, 1, 0, 0, 1, 1, 1000, 0x7FFFFFF0, 0, 0, 0, 0, 0, 0}).bytes()},
      {"hostile frame", [] {
         auto f = EmfBuilder(50, 50).rectangle(0, 0, 10, 10).bytes();
         const int32_t frame[4] = {INT_MIN, INT_MIN, INT_MAX, INT_MAX};
         std::memcpy(f.data() + 24, frame, sizeof frame);
         return f;
       }()},
      {"WMF record of size 0", WmfBuilder(50, 50).raw({0, 0, 0, 0, 0x1B, 0x04}).bytes()},
      {"WMF polypolygon past the record", WmfBuilder(50, 50).record(0x0538, {3, 1000, 1000, 1000, 0, 0}).bytes()},
      {"WMF select past the table", WmfBuilder(50, 50, 2).brush(0).brush(0).brush(0).select(40000).record(0x01F0, {9}).bytes()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    load(c.file);  // must come back, without a sanitizer report
  }
  // Many saved states are bounded.
  EmfBuilder many(10, 10);
  // Each 33 record saves the state, so 10000 of them push that many save levels while the file
  // still has to load.
  for (int i = 0; i < 10000; ++i) many.record(33, {});
  EXPECT_TRUE(load(many.bytes()).ok);
}

TEST_F(Metafile, NoMetafileNoImageAndNoWriter) {
  ScratchDir dir;
  writeFile(dir / "x.wmf", std::string("not a metafile at all, just text"));
  TIEBitmap bitmap(4, 4, ie24RGB);
  TImageIO io(&bitmap);
  // A file that is not a metafile fails to load and leaves the existing 4 x 4 bitmap as it was.
  EXPECT_FALSE(io.LoadFromFileAuto(dir / "x.wmf"));
  EXPECT_EQ(bitmap.Width(), 4);
  // No writer is registered for either extension, so saving fails and no file is created.
  EXPECT_FALSE(io.SaveToFile(dir / "out.wmf"));
  EXPECT_FALSE(io.SaveToFile(dir / "out.emf"));
  EXPECT_FALSE(std::filesystem::exists(dir / "out.wmf"));
  EXPECT_FALSE(std::filesystem::exists(dir / "out.emf"));
  // The file and stream forms of the import.
  writeFile(dir / "d.emf", EmfBuilder(60, 40).bytes());
  // Width 30 with -1 follows the 60 x 40 proportions to a height of 20, and the false argument is
  // expected to leave the bitmap without an alpha channel.
  ASSERT_TRUE(io.ImportMetafile(dir / "d.emf", 30, -1, false));
  EXPECT_EQ(bitmap.Width(), 30);
  EXPECT_EQ(bitmap.Height(), 20);
  EXPECT_FALSE(bitmap.HasAlphaChannel());
  EXPECT_EQ(io.Params().FileName, dir / "d.emf");
  TIEMemoryStream stream(EmfBuilder(60, 40).bytes());
  EXPECT_FALSE(io.ImportMetafile(stream, 0, 0, true));
}

}  // namespace
}  // namespace vm::test
