// Printing into PDF files through QPrinter, checked with poppler's tools: the page count and
// size (pdfinfo), the printed image at its place and the right way round (pdftoppm at the
// device's resolution) and the images the file embeds (pdfimages).
#include <QGuiApplication>
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "print/print_image.h"
#include "print/qt_printer.h"
#include "print_fixture.h"
#include "support/test_support.h"

namespace vm {
namespace {

QGuiApplication& guiApp() {
  static int argc = 1;
  static char name[] = "vuemark-tests";
  static char* argv[] = {name, nullptr};
  static QGuiApplication* app = new QGuiApplication(argc, argv);
  return *app;
}

bool havePoppler() {
  for (const char* tool : {"/usr/bin/pdfinfo", "/usr/bin/pdftoppm", "/usr/bin/pdfimages"})
    if (!std::filesystem::exists(tool)) return false;
  return true;
}

struct Area {
  int left, top, right, bottom;  // right and bottom exclusive
};

// The box of the pixels that are not white.
Area inkBox(const TIEBitmap& page) {
  Area box{page.Width(), page.Height(), 0, 0};
  for (int y = 0; y < page.Height(); ++y)
    for (int x = 0; x < page.Width(); ++x) {
      const TRGB p = page.GetPixels(x, y);
      if (std::min({p.r, p.g, p.b}) > 200) continue;
      box.left = std::min(box.left, x);
      box.top = std::min(box.top, y);
      box.right = std::max(box.right, x + 1);
      box.bottom = std::max(box.bottom, y + 1);
    }
  return box;
}

bool near(TRGB a, TRGB b) {
  return std::abs(a.r - b.r) <= 40 && std::abs(a.g - b.g) <= 40 && std::abs(a.b - b.b) <= 40;
}

struct Embedded {
  int width, height;
  bool operator==(const Embedded&) const = default;
};

std::vector<Embedded> embeddedImages(const std::filesystem::path& pdf) {
  std::istringstream list(test::run({"/usr/bin/pdfimages", "-list", pdf.string()}).output);
  std::string line;
  std::vector<Embedded> images;
  for (int header = 0; header < 2 && std::getline(list, line); ++header) {
  }
  while (std::getline(list, line)) {
    std::istringstream fields(line);
    int page, number, width, height;
    std::string type;
    if (fields >> page >> number >> type >> width >> height) images.push_back({width, height});
  }
  return images;
}

std::string pdfInfo(const std::filesystem::path& pdf, const std::string& key) {
  std::istringstream info(test::run({"/usr/bin/pdfinfo", pdf.string()}).output);
  std::string line;
  while (std::getline(info, line))
    if (line.rfind(key + ":", 0) == 0) {
      const auto value = line.find_first_not_of(' ', key.size() + 1);
      return value == std::string::npos ? "" : line.substr(value);
    }
  return "";
}

// A quadrant of the printed image expected at a point of a page.
struct Spot {
  int x, y;
  TRGB colour;
};

struct PageExpectation {
  Area ink;
  std::vector<Spot> spots;
};

struct PdfCase {
  const char* name;
  TPrintPageArgs args;
  std::vector<PageExpectation> pages;
  std::vector<Embedded> images;
};

void PrintTo(const PdfCase& c, std::ostream* os) { *os << c.name; }

TPrintPageArgs withSize(TIESize size, double width = 0, double height = 0, TIEHorizontalPos h = iehpCenter,
                        TIEVerticalPos v = ievpCenter) {
  TPrintPageArgs args;
  args.Size = size;
  args.SpecWidth = width;
  args.SpecHeight = height;
  args.HorizontalPos = h;
  args.VerticalPos = v;
  return args;
}

class PdfPrint : public testing::TestWithParam<PdfCase> {
 protected:
  void SetUp() override {
    if (!havePoppler()) GTEST_SKIP() << "poppler-utils (pdfinfo, pdftoppm, pdfimages) is not installed";
    guiApp();
  }
};

// A 300 x 200 image on a custom 8 x 10 inch page at 100 dpi with margins of one inch.
TEST_P(PdfPrint, PrintsTheLaidOutImage) {
  const PdfCase& c = GetParam();
  test::ScratchDir dir;
  const auto pdf = dir / "out.pdf";
  TIEBitmap image = test::quadrantImage();
  TImageIO io(&image);
  auto printer = TQtPrinter::PdfPrinter(pdf, 8, 10, 100);
  ASSERT_EQ(printer->PageWidth(), 800);
  ASSERT_EQ(printer->PageHeight(), 1000);
  ASSERT_TRUE(PrintImage(io, *printer, "vuemark test", c.args));

  EXPECT_EQ(pdfInfo(pdf, "Pages"), std::to_string(c.pages.size()));
  EXPECT_EQ(pdfInfo(pdf, "Page size").substr(0, 14), "576 x 720 pts");
  EXPECT_EQ(embeddedImages(pdf), c.images);

  ASSERT_EQ(test::run({"/usr/bin/pdftoppm", "-r", "100", pdf.string(), (dir / "page").string()}).exitCode, 0);
  for (size_t i = 0; i < c.pages.size(); ++i) {
    SCOPED_TRACE("page " + std::to_string(i + 1));
    TIEBitmap page;
    TImageIO reader(&page);
    ASSERT_TRUE(reader.LoadFromFile(dir / ("page-" + std::to_string(i + 1) + ".ppm"), ioPXM));
    ASSERT_EQ(page.Width(), 800);
    ASSERT_EQ(page.Height(), 1000);
    const Area box = inkBox(page), want = c.pages[i].ink;
    EXPECT_NEAR(box.left, want.left, 1);
    EXPECT_NEAR(box.top, want.top, 1);
    EXPECT_NEAR(box.right, want.right, 1);
    EXPECT_NEAR(box.bottom, want.bottom, 1);
    for (const Spot& s : c.pages[i].spots) {
      const TRGB got = page.GetPixels(s.x, s.y);
      EXPECT_TRUE(near(got, s.colour)) << "at " << s.x << "," << s.y << ": " << int(got.r) << " " << int(got.g) << " "
                                       << int(got.b);
    }
  }
}

using test::kBottomLeft, test::kBottomRight, test::kTopLeft, test::kTopRight;

INSTANTIATE_TEST_SUITE_P(
    Layouts, PdfPrint,
    testing::Values(
        // Fit: 6 x 4 inches at (1, 3); the device enlarges the image, which goes in whole.
        PdfCase{"FitToPage",
                withSize(iesFitToPage),
                {{{100, 300, 700, 700},
                  {{250, 400, kTopLeft}, {550, 400, kTopRight}, {250, 600, kBottomLeft}, {550, 600, kBottomRight}}}},
                {{300, 200}}},
        // A poster two pages across and one down: each half enlarged to the 6 x 8 inch area.
        PdfCase{"PosterTwoByOne",
                withSize(iesMultiplePages, 2, 1),
                {{{100, 100, 700, 900}, {{400, 300, kTopLeft}, {400, 700, kBottomLeft}}},
                 {{100, 100, 700, 900}, {{400, 300, kTopRight}, {400, 700, kBottomRight}}}},
                {{150, 200}, {150, 200}}},
        // Printed smaller than its pixels: resampled by the engine before it goes to the device.
        PdfCase{"SpecifiedSizeBottomRight",
                withSize(iesSpecifiedSize, 1.5, 1, iehpRight, ievpBottom),
                {{{550, 800, 700, 900},
                  {{580, 820, kTopLeft}, {670, 820, kTopRight}, {580, 880, kBottomLeft}, {670, 880, kBottomRight}}}},
                {{150, 100}}}),
    [](const testing::TestParamInfo<PdfCase>& info) { return std::string(info.param.name); });

TEST(QtPrinter, ADocumentThatCannotStartIsNotPrinted) {
  guiApp();
  test::ScratchDir dir;
  TIEBitmap image = test::quadrantImage();
  TImageIO io(&image);
  auto unwritable = TQtPrinter::PdfPrinter(dir / "missing" / "folder" / "out.pdf", 8, 10, 100);
  EXPECT_FALSE(PrintImage(io, *unwritable, "job", TPrintPageArgs{}));
  EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
  auto absent = TQtPrinter::SystemPrinter("no-such-printer-here");
  EXPECT_FALSE(PrintImage(io, *absent, "job", TPrintPageArgs{}));
}

}  // namespace
}  // namespace vm
