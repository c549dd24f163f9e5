// Real metafiles: LibreOffice exports drawings as WMF and EMF (shapes, and a picture, which it
// writes as a DIB blit); our player and an independent renderer (wmf2gd for WMF; emf2svg-conv
// then rsvg-convert for EMF) must cover the same shapes with the same colours, compared at one
// size.
#include <gtest/gtest.h>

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

// Any image ImageMagick reads, on white (with a white border, for drawings that fill their
// frame), trimmed to what it draws and resized to 200 x 150
// (renderers frame a drawing differently: some keep its page, some only its shapes).
Classes classesOf(const std::filesystem::path& image, const ScratchDir& dir) {
  const auto raw = dir / "classes.rgba";
  const int width = 200, height = 150;
  EXPECT_EQ(run({"/usr/bin/convert", image.string(), "-background", "white", "-flatten", "-bordercolor", "white", "-border", "1", "-fuzz", "10%", "-trim",
                 "+repage", "-resize", "200x150!", "-depth", "8", "rgba:" + raw.string()})
                .exitCode, 0);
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

class MetafileOracle : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { installMetafileImport(); }

  // The drawing exported by LibreOffice in the given format.
  static std::filesystem::path exported(const ScratchDir& dir, const std::string& drawing, const std::string& format) {
    writeFile(dir / "drawing.svg", drawing);
    const auto result = run({"/usr/bin/soffice", "-env:UserInstallation=file://" + (dir / "profile").string(),
                             "--headless", "--convert-to", format, "--outdir", dir.path().string(),
                             (dir / "drawing.svg").string()});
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

}  // namespace
}  // namespace vm::test
