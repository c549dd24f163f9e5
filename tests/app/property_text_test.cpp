// The properties text: its six lines with their breaks, the size and memory figures (64 bits
// wide), the colour counts of every depth and the lines that hold without a file.
#include "app/property_text.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <climits>

#include "io/file_types.h"
#include "qstring_printer.h"
#include "support/test_support.h"

namespace vm {
namespace {

TIOParams paramsOf(int width, int height, int samples, int bits) {
  TIOParams p;
  p.Width = width;
  p.Height = height;
  p.SamplesPerPixel = samples;
  p.BitsPerSample = bits;
  return p;
}

// The text's lines without the empty line that follows each.
QStringList linesOf(const QString& text) {
  QStringList lines = text.split(QStringLiteral("\r\n\r\n"));
  EXPECT_EQ(lines.takeLast(), QString()) << "the text ends with a line break and an empty line";
  return lines;
}

TEST(PropertyText, ALargeJpegReadsAsTheWindowShowsIt) {
  TIOParams p = paramsOf(1000, 500, 3, 8);
  p.FileType = ioJPEG;
  p.SetDpiX(72);
  p.SetDpiY(96);
  EXPECT_EQ(propertyText(QStringLiteral("/photos/2024/sea.jpg"), 123456, p),
            QStringLiteral("文件名: sea.jpg\r\n\r\n"
                           "文件大小: 120 Kb   内存: 1464 Kb\r\n\r\n"
                           "图像尺寸: 1000 x 500 pixel\r\n\r\n"
                           "分辨率: 72 x 96 dpi\r\n\r\n"
                           "图像颜色: 16777216 颜色 (24 位)\r\n\r\n"
                           "图像类型: JPEG Image (JPEG YCbCr)\r\n\r\n"));
}

// A colour profile's description is a line of its own after the colours; none without one.
TEST(PropertyText, AColourProfileAddsItsDescriptionAfterTheColours) {
  const TIOParams p = paramsOf(40, 30, 3, 8);
  const QStringList plain = linesOf(propertyText({}, 0, p));
  const QStringList profiled = linesOf(propertyText({}, 0, p, QStringLiteral("Adobe RGB (1998)")));
  ASSERT_EQ(profiled.size(), plain.size() + 1);
  EXPECT_EQ(profiled[4], plain[4]);
  EXPECT_EQ(profiled[5], QStringLiteral("色彩配置: Adobe RGB (1998)"));
  EXPECT_EQ(profiled[6], plain[5]);
  // The description comes from the file: its control characters do not break lines.
  EXPECT_EQ(linesOf(propertyText({}, 0, p, QStringLiteral("Wide\r\n\r\nRGB\t\x1b"))),
            profiled.mid(0, 5) + QStringList{QStringLiteral("色彩配置: Wide    RGB  ")} + profiled.mid(6));
}

TEST(PropertyText, SizeAndMemoryFiguresHoldPast32Bits) {
  const struct {
    uint64_t fileSize;
    int width, height, samples, bits;
    const char* line;
  } cases[] = {
      {123456, 1000, 500, 3, 8, "文件大小: 120 Kb   内存: 1464 Kb"},  // 3000-byte rows
      {0, 33, 10, 1, 1, "文件大小: 0 bytes   内存: 80 bytes"},       // bilevel: 8-byte rows
      {1023, 1, 1, 3, 8, "文件大小: 1023 bytes   内存: 4 bytes"},
      {1024, 10, 100, 1, 8, "文件大小: 1 Kb   内存: 3 Kb"},             // all but bilevel take 24 bits
      {3221225477, 1, 1, 1, 1, "文件大小: 3145728 Kb   内存: 4 bytes"},  // a file of 3 GB
      {uint64_t(1) << 40, 0, 0, 3, 8, "文件大小: 1073741824 Kb   内存: 0 bytes"},
      {0, INT_MAX, INT_MAX, 3, 8, "文件大小: 0 bytes   内存: 13510798875820032 Kb"},
      {0, -5, 10, 3, 8, "文件大小: 0 bytes   内存: 0 bytes"},  // a broken record takes no memory
  };
  for (const auto& c : cases) {
    const QStringList lines = linesOf(propertyText({}, c.fileSize, paramsOf(c.width, c.height, c.samples, c.bits)));
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[1], QString::fromUtf8(c.line)) << c.fileSize << " " << c.width << "x" << c.height;
  }
}

TEST(PropertyText, ColourCountsAreTrueForEveryDepth) {
  const struct {
    int samples, bits;
    const char* line;
  } cases[] = {
      {1, 1, "图像颜色: 2 颜色 (1 位)"},
      {1, 8, "图像颜色: 256 颜色 (8 位)"},
      {1, 16, "图像颜色: 65536 颜色 (16 位)"},
      {2, 8, "图像颜色: 65536 颜色 (16 位)"},
      {3, 8, "图像颜色: 16777216 颜色 (24 位)"},
      {4, 8, "图像颜色: 1600万种颜色  颜色 (32 位)"},
      {1, 32, "图像颜色: 浮点灰度 颜色 (32 位)"},  // the engine's floating-point grey
      {3, 16, "图像颜色: 281474976710656 颜色 (48 位)"},
      {4, 16, "图像颜色: 281474976710656 颜色 (64 位)"},  // the fourth sample adds no colours
      {5, 16, "图像颜色: 1208925819614629174706176 颜色 (80 位)"},
      {1000, 16, "图像颜色: 2^16000 颜色 (16000 位)"},  // only a broken header says so
      {-1, 8, "图像颜色: 0 颜色 (-8 位)"},
  };
  for (const auto& c : cases) {
    const QStringList lines = linesOf(propertyText({}, 0, paramsOf(1, 1, c.samples, c.bits)));
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[4], QString::fromUtf8(c.line)) << c.samples << " x " << c.bits;
  }
}

TEST(PropertyText, WithoutAFileTheLinesStillHold) {
  const QStringList lines = linesOf(propertyText({}, 0, TIOParams()));
  EXPECT_EQ(lines, QStringList({QStringLiteral("文件名: "), QStringLiteral("文件大小: 0 bytes   内存: 0 bytes"),
                                QStringLiteral("图像尺寸: 0 x 0 pixel"), QStringLiteral("分辨率: 300 x 300 dpi"),
                                QStringLiteral("图像颜色: 16777216 颜色 (24 位)"), QStringLiteral("图像类型: ")}));
}

TEST(PropertyText, TheColourWordIsChineseWhateverTheEngineLanguage) {
  test::SettingsGuard guard;
  for (TMsgLanguage language : {msEnglish, msChineseTraditionalBig5, msSystem}) {
    IEGlobalSettings().MsgLanguage = language;
    EXPECT_TRUE(propertyText({}, 0, TIOParams()).contains(QStringLiteral("16777216 颜色 (24 位)"))) << language;
  }
}

TEST(PropertyText, NameIsTheLastPartOfThePathWhateverItHolds) {
  const QStringList lines = linesOf(propertyText(QStringLiteral("/tmp/100%1 图片/a%1.png"), 0, TIOParams()));
  EXPECT_EQ(lines[0], QStringLiteral("文件名: a%1.png"));
}

}  // namespace
}  // namespace vm
