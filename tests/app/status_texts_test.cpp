/*
 * Pins the exact status-bar and caption strings: zoom percentages rounded half to even, with an
 * empty text when the first argument is true, the pixel readout, and the caption, resolution and
 * one-based page counter.
 */
#include "app/status_texts.h"

#include <gtest/gtest.h>

namespace vm {
namespace {

TEST(StatusTexts, ZoomRoundsToNearestWithTiesToEven) {
  const struct {
    double zoom;
    const char* text;
  } cases[] = {{33.5, "  Zoom: 34%"}, {32.5, "  Zoom: 32%"}, {100, "  Zoom: 100%"}, {13.4999, "  Zoom: 13%"},
               {0.5, "  Zoom: 0%"}, {1.5, "  Zoom: 2%"}};
  for (const auto& c : cases) EXPECT_EQ(zoomText(false, c.zoom), QString::fromUtf8(c.text)) << c.zoom;
  EXPECT_TRUE(zoomText(true, 100).isEmpty());
}

TEST(StatusTexts, PixelReadoutIsDecimalThenUpperCaseHexInRedGreenBlueOrder) {
  // TRGB's fields are taken last to first, so {0, 16, 255} reads as red 255, green 16, blue 0, hex
  // FF1000.
  EXPECT_EQ(pixelReadoutText(TRGB{0, 16, 255}), QStringLiteral("R: 255   G: 16   B: 0    #FF1000"));
  EXPECT_EQ(pixelReadoutText(TRGB{0xAB, 0, 1}), QStringLiteral("R: 1   G: 0   B: 171    #0100AB"));
}

TEST(StatusTexts, CaptionResolutionAndPageCounter) {
  EXPECT_EQ(captionForFile(QStringLiteral("/tmp/a.gif")), QStringLiteral("图像查看器---/tmp/a.gif"));
  EXPECT_EQ(resolutionText(6000, 4000), QStringLiteral("分辨率: 6000 x 4000 像素"));
  EXPECT_EQ(pageCounterText(0, 3), QStringLiteral(" 1 / 3"));
}

}  // namespace
}  // namespace vm
