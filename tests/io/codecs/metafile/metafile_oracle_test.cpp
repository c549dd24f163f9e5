// Real metafiles: LibreOffice exports drawings as WMF and EMF (shapes, and a picture, which it
// writes as a DIB blit); our player and an independent renderer (wmf2gd for WMF; emf2svg-conv
// then rsvg-convert for EMF) must cover the same shapes with the same colours, compared at one
// size. WMF exports whose shapes leave the page must also be framed as wmf2gd frames them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "io/codecs/metafile/metafile_import.h"
#include "io/image_io.h"
#include "support/test_support.h"

namespace vm::test {
namespace {

// Red, blue and green shapes with a black outline on an empty page.
const char* const kDrawing = R"(<svg xmlns="http://www.w3.org/2000/svg" width="400" height="300" viewBox="0 0 400 300">
  <rect x="20" y="20" width="160" height="100" fill="#d02020" stroke="#000000" stroke-width="4"/>
  <ellipse cx="290" cy="80" rx="80" ry="50" fill="#2040e0"/>
  <polygon points="60,280 200,160 340,280" fill="#20a040"/>
</svg>)";

// A picture of red, blue and green blocks (made by ImageMagick) stretched over most of the page.
std::string pictureDrawing(const ScratchDir& dir) {
  const auto png = dir / "blocks.png";
  EXPECT_EQ(run({"/usr/bin/convert", "-size", "40x30", "xc:#ff0000", "(", "-size", "40x30", "xc:#0000ff", ")",
                 "+append", "(", "-size", "80x30", "xc:#20a040", ")", "-append", png.string()})
                .exitCode, 0);
  const std::string base64 = run({"/usr/bin/base64", "-w0", png.string()}).output;
  return R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="400" height="300" viewBox="0 0 400 300">
  <image x="40" y="40" width="320" height="240" preserveAspectRatio="none" xlink:href="data:image/png;base64,)" +
         base64 + R"("/>
</svg>)";
}

// A Draw document of one page (sizes in cm) with borderless shapes: "rect" or "ellipse", x, y,
// width, height and a fill colour.
struct Shape {
  const char* kind;
  double x, y, width, height;
  const char* color;
};
std::string drawDocument(double pageWidth, double pageHeight, const std::vector<Shape>& shapes) {
  std::string styles, body;
  for (size_t i = 0; i < shapes.size(); ++i) {
    const auto& s = shapes[i];
    const std::string name = "s" + std::to_string(i);
    styles += R"(<style:style style:name=")" + name + R"(" style:family="graphic"><style:graphic-properties draw:stroke="none" draw:fill="solid" draw:fill-color=")" +
              s.color + R"("/></style:style>)";
    body += std::string("<draw:") + s.kind + R"( draw:style-name=")" + name + R"(" svg:x=")" + std::to_string(s.x) +
            R"(cm" svg:y=")" + std::to_string(s.y) + R"(cm" svg:width=")" + std::to_string(s.width) + R"(cm" svg:height=")" +
            std::to_string(s.height) + R"(cm"/>)";
  }
  return R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.graphics">
<office:styles/><office:automatic-styles>)" + styles + R"(<style:page-layout style:name="pm1"><style:page-layout-properties fo:page-width=")" +
         std::to_string(pageWidth) + R"(cm" fo:page-height=")" + std::to_string(pageHeight) +
         R"(cm" fo:margin-top="0cm" fo:margin-bottom="0cm" fo:margin-left="0cm" fo:margin-right="0cm"/></style:page-layout></office:automatic-styles>
<office:master-styles><style:master-page style:name="M1" style:page-layout-name="pm1"/></office:master-styles>
<office:body><office:drawing><draw:page draw:name="p1" draw:master-page-name="M1">)" + body + R"(</draw:page></office:drawing></office:body></office:document>)";
}

// What a pixel shows: 0 nothing, 1 red, 2 blue, 3 green, 4 dark (outline), 5 anything else.
int classify(int r, int g, int b, int a) {
  if (a < 128 || (r > 230 && g > 230 && b > 230)) return 0;
  if (r > 150 && g < 100 && b < 100) return 1;
  if (b > 150 && r < 100 && g < 130) return 2;
  if (g > 120 && r < 100 && b < 120) return 3;
  if (r < 80 && g < 80 && b < 80) return 4;
  return 5;
}

struct Classes {
  int width = 0, height = 0;
  std::vector<int> pixels;
};

// Any image ImageMagick reads, on white, resized to 200 x 150; trimmed first (with a white
// border, for drawings that fill their frame) to what it draws, since renderers frame a
// drawing differently: some keep its page, some only its shapes.
Classes classesOf(const std::filesystem::path& image, const ScratchDir& dir, bool trimmed = true) {
  const auto raw = dir / "classes.rgba";
  const int width = 200, height = 150;
  std::vector<std::string> command = {"/usr/bin/convert", image.string(), "-background", "white", "-flatten"};
  if (trimmed) command.insert(command.end(), {"-bordercolor", "white", "-border", "1", "-fuzz", "10%", "-trim", "+repage"});
  command.insert(command.end(), {"-resize", "200x150!", "-depth", "8", "rgba:" + raw.string()});
  EXPECT_EQ(run(command).exitCode, 0);
  const auto bytes = readFile(raw);
  Classes c{width, height, {}};
  for (size_t i = 0; i + 3 < bytes.size(); i += 4) c.pixels.push_back(classify(bytes[i], bytes[i + 1], bytes[i + 2], bytes[i + 3]));
  return c;
}

// The share of pixels, among those either image draws, that both draw in the same class.
double agreement(const Classes& a, const Classes& b) {
  int both = 0, either = 0;
  for (size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i) {
    if (a.pixels[i] == 0 && b.pixels[i] == 0) continue;
    ++either;
    both += a.pixels[i] == b.pixels[i];
  }
  return either ? double(both) / either : 0;
}

// Where the drawn pixels lie: left, top, right, bottom as shares of the width and height.
std::array<double, 4> drawnBox(const Classes& c) {
  int left = c.width, top = c.height, right = 0, bottom = 0;
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x)
      if (c.pixels[size_t(y * c.width + x)] != 0)
        left = std::min(left, x), top = std::min(top, y), right = std::max(right, x + 1), bottom = std::max(bottom, y + 1);
  return {double(left) / c.width, double(top) / c.height, double(right) / c.width, double(bottom) / c.height};
}

class MetafileOracle : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { installMetafileImport(); }

  // The drawing (an SVG image, or a Draw document with `source` "fodg") exported by LibreOffice
  // in the given format.
  static std::filesystem::path exported(const ScratchDir& dir, const std::string& drawing, const std::string& format,
                                        const std::string& source = "svg") {
    const auto input = dir / ("drawing." + source);
    writeFile(input, drawing);
    const auto result = run({"/usr/bin/soffice", "-env:UserInstallation=file://" + (dir / "profile").string(),
                             "--headless", "--convert-to", format, "--outdir", dir.path().string(), input.string()});
    EXPECT_EQ(result.exitCode, 0);
    return dir / ("drawing." + format);
  }

  // Our rendering, and a copy on white written as a PPM file.
  static std::unique_ptr<TIEBitmap> ours(const std::filesystem::path& file, const std::filesystem::path& ppm) {
    auto bitmap = std::make_unique<TIEBitmap>();
    TImageIO io(bitmap.get());
    EXPECT_TRUE(io.LoadFromFileAuto(file)) << io.LastError();
    TIEBitmap flat(*bitmap);
    TImageIO writer(&flat);
    EXPECT_TRUE(writer.SaveToFile(ppm));
    return bitmap;
  }
};

TEST_F(MetafileOracle, ExportsMatchAnIndependentRenderer) {
  struct Case {
    const char* format;
    // Commands that turn {in} into the reference PNG {out}.
    std::vector<std::vector<std::string>> reference;
  };
  const Case cases[] = {
      {"wmf", {{"/usr/bin/wmf2gd", "-t", "png", "-o", "{out}", "{in}"}}},
      {"emf", {{"/usr/bin/emf2svg-conv", "-i", "{in}", "-o", "{out}.svg"}, {"/usr/bin/rsvg-convert", "{out}.svg", "-o", "{out}"}}},
  };
  for (const bool picture : {false, true})
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.format) + (picture ? " picture" : " shapes"));
    ScratchDir dir;
    const auto file = exported(dir, picture ? pictureDrawing(dir) : std::string(kDrawing), c.format);
    ASSERT_TRUE(std::filesystem::exists(file));
    const auto bitmap = ours(file, dir / "ours.ppm");
    ASSERT_GT(bitmap->Width(), 100);
    // The drawing's proportions (400 x 300, give or take the margin an export adds).
    EXPECT_NEAR(double(bitmap->Width()) / bitmap->Height(), 4.0 / 3, 0.1);
    const std::string reference = (dir / "ref.png").string();
    for (auto command : c.reference) {
      for (auto& arg : command) {
        if (arg == "{in}") arg = file.string();
        if (arg.starts_with("{out}")) arg = reference + arg.substr(5);
      }
      ASSERT_EQ(run(command).exitCode, 0) << command[0];
    }
    EXPECT_GT(agreement(classesOf(dir / "ours.ppm", dir), classesOf(reference, dir)), 0.9);
  }
}

// Drawings whose shapes lie away from the page's origin or past its edges. LibreOffice clips
// the shapes to the page but may draw them past it: then the picture is framed by the shapes,
// as wmf2gd frames it; shapes on the page keep the page's size (10 x 8 cm at 96 pixels per inch).
TEST_F(MetafileOracle, WmfExportsWithShapesAwayFromThePage) {
  struct Case {
    const char* name;
    std::string drawing;
    const char* source;
    bool pastThePage;
  };
  const Case cases[] = {
      {"an SVG image with a view box only, whose triangle LibreOffice writes past the window",
       R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 300 240"><polygon points="40,40 300,40 170,230" fill="#20a040"/></svg>)",
       "svg", true},
      {"shapes away from the page's origin",
       drawDocument(10, 8, {{"rect", 3, 3, 4, 2, "#d02020"}, {"ellipse", 4, 5, 3, 2, "#2040e0"}}), "fodg", false},
      {"shapes past the right and bottom edges",
       drawDocument(10, 8, {{"rect", 2, 2, 4, 3, "#d02020"}, {"ellipse", 8, 6, 4, 4, "#2040e0"}}), "fodg", true},
      {"shapes past every edge", drawDocument(10, 8, {{"rect", -2, -1, 8, 3, "#d02020"}, {"ellipse", 6, 5, 6, 5, "#2040e0"}}),
       "fodg", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    const auto file = exported(dir, c.drawing, "wmf", c.source);
    ASSERT_TRUE(std::filesystem::exists(file));
    const auto bitmap = ours(file, dir / "ours.ppm");
    const auto reference = dir / "ref.png";
    ASSERT_EQ(run({"/usr/bin/wmf2gd", "-t", "png", "-o", reference.string(), file.string()}).exitCode, 0);
    EXPECT_GT(agreement(classesOf(dir / "ours.ppm", dir), classesOf(reference, dir)), 0.9);
    if (c.pastThePage) {
      const auto box = drawnBox(classesOf(dir / "ours.ppm", dir, false));
      const auto expected = drawnBox(classesOf(reference, dir, false));
      for (int side = 0; side < 4; ++side) EXPECT_NEAR(box[size_t(side)], expected[size_t(side)], 0.03) << "side " << side;
    } else {
      EXPECT_EQ(bitmap->Width(), 378);
      EXPECT_EQ(bitmap->Height(), 302);
    }
  }
}

}  // namespace
}  // namespace vm::test
