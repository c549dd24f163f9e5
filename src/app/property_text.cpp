#include "app/property_text.h"

#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <string>

#include "io/image_io.h"
#include "io/messages.h"

namespace vm {
namespace {

// "120 Kb" from 1024 bytes on (whole kilobytes, cut down), "80 bytes" below.
QString byteSizeText(uint64_t bytes) {
  return bytes > 1023 ? QString::number(bytes / 1024) + QStringLiteral(" Kb") : QString::number(bytes) + QStringLiteral(" bytes");
}

// The memory the pixels take: rows of 1 bit a pixel for bilevel images, 24 bits for all others,
// each padded to 32 bits. Unsigned 64 bits hold it for any int width and height.
uint64_t pixelMemory(const TIOParams& p) {
  const uint64_t bitsPerPixel = p.SamplesPerPixel == 1 && p.BitsPerSample == 1 ? 1 : 24;
  const uint64_t width = uint64_t(std::max(p.Width, 0));
  const uint64_t height = uint64_t(std::max(p.Height, 0));
  return (bitsPerPixel * width + 31) / 32 * 4 * height;
}

// Past this many bits 2^bits is written as a power: no image has such pixels, only a broken
// header does, and the decimal form would take longer to make than it is worth.
constexpr int64_t kMaxDecimalPowerBits = 256;

// 2^bits in decimal, exact for any size a pixel can have.
QString powerOfTwoText(int64_t bits) {
  if (bits > kMaxDecimalPowerBits) return QStringLiteral("2^%1").arg(bits);
  std::string digits = "1";  // least significant first
  for (int64_t i = 0; i < bits; ++i) {
    int carry = 0;
    for (char& d : digits) {
      const int v = (d - '0') * 2 + carry;
      d = char('0' + v % 10);
      carry = v / 10;
    }
    if (carry) digits.push_back(char('0' + carry));
  }
  std::reverse(digits.begin(), digits.end());
  return QString::fromStdString(digits);
}

// The number of colours a pixel can take. Four samples of 8 bits are named by a fixed text
// (16 million colours: the fourth sample adds none). Up to 31 bits a pixel the count is 2^bits.
// One sample of 32 bits is a floating-point grey, which has no useful count. Wider pixels keep
// their true count (2^48 for three samples of 16 bits), with a fourth sample again adding none.
QString colourCountText(const TIOParams& p) {
  if (p.SamplesPerPixel == 4 && p.BitsPerSample == 8) return QStringLiteral("1600万种颜色 ");
  const int64_t bits = int64_t(p.SamplesPerPixel) * p.BitsPerSample;
  if (bits < 0) return QStringLiteral("0");
  if (bits < 32) return QString::number(uint64_t(1) << bits);
  if (p.SamplesPerPixel == 1 && p.BitsPerSample == 32) return QStringLiteral("浮点灰度");
  return powerOfTwoText(p.SamplesPerPixel == 4 ? 3 * int64_t(p.BitsPerSample) : bits);
}

// A description comes from the file: control characters (line breaks among them) would break
// the text's lines, so each becomes a space.
QString singleLine(QString text) {
  for (QChar& c : text)
    if (c.category() == QChar::Other_Control) c = QLatin1Char(' ');
  return text;
}

}  // namespace

QString propertyText(const QString& currentFile, uint64_t fileSize, const TIOParams& params,
                     const QString& colorProfile) {
  const int64_t bitsPerPixel = int64_t(params.SamplesPerPixel) * params.BitsPerSample;
  // The window is Chinese whatever the engine's message language is.
  const QString colourWord = QString::fromStdString(IEMessage(IEMSG_COLORS, msChinese));
  QStringList lines = {
      QStringLiteral("文件名: ") + QFileInfo(currentFile).fileName(),
      QStringLiteral("文件大小: %1   内存: %2").arg(byteSizeText(fileSize), byteSizeText(pixelMemory(params))),
      QStringLiteral("图像尺寸: %1 x %2 pixel").arg(params.Width).arg(params.Height),
      QStringLiteral("分辨率: %1 x %2 dpi").arg(params.DpiX()).arg(params.DpiY()),
      QStringLiteral("图像颜色: %1 %2 (%3 位)").arg(colourCountText(params), colourWord).arg(bitsPerPixel),
      QStringLiteral("图像类型: ") + QString::fromStdString(GetFileTypeStr(params)),
  };
  if (!colorProfile.isEmpty()) lines.insert(5, QStringLiteral("色彩配置: ") + singleLine(colorProfile));
  // Every line carries its own line break and is then added as a line of the memo, so an empty
  // line follows each.
  QString text;
  for (const QString& line : lines) text += line + QStringLiteral("\r\n\r\n");
  return text;
}

}  // namespace vm
