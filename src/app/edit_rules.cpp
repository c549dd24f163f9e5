/*
 * Does the edit pages' arithmetic in integers only. mulDiv converts between points and pixel
 * heights, and roundHalfEven divides for proportional and percentage sizes. decideResize parses
 * both fields, scales percentages, and refuses zero or oversized results.
 */
#include "app/edit_rules.h"

#include <cstdlib>

#include "image/checked_size.h"

namespace vm {
namespace {

constexpr int kPixelsPerInch = 96;
constexpr int kPointsPerInch = 72;

// n * m / d rounded half away from zero, as the platform's font arithmetic rounds.
int mulDiv(int n, int m, int d) {
  const int64_t p = int64_t(n) * m;
  // Adding d to twice |p| before dividing by 2d rounds half away from zero. For 14 pt: 14*96 =
  // 1344, and (2688+72)/144 = 19, so the height is -19.
  const int64_t r = (std::llabs(p) * 2 + d) / (int64_t(d) * 2);
  return int(p < 0 ? -r : r);
}

}  // namespace

int fontHeightOfPoints(int points) { return -mulDiv(points, kPixelsPerInch, kPointsPerInch); }

int pointsOfFontHeight(int height) { return mulDiv(std::abs(height), kPointsPerInch, kPixelsPerInch); }

int64_t roundHalfEven(int64_t n, int64_t d) {
  const bool negative = (n < 0) != (d < 0);
  // Magnitudes are taken in unsigned arithmetic, so INT64_MIN can be negated without overflow.
  const uint64_t a = n < 0 ? uint64_t(0) - uint64_t(n) : uint64_t(n);
  const uint64_t b = d < 0 ? uint64_t(0) - uint64_t(d) : uint64_t(d);
  uint64_t q = a / b;
  const uint64_t twiceRest = (a % b) * 2;
  // Twice the remainder is compared with the divisor. 250/100 gives q 2 and twiceRest 100, which
  // equals b, and q is even, so the result stays 2. 350/100 gives q 3, which is odd, so the result
  // is 4.
  if (twiceRest > b || (twiceRest == b && q % 2 == 1)) ++q;
  return negative ? -int64_t(q) : int64_t(q);
}

std::optional<int64_t> sizeFieldNumber(const QString& text) {
  bool ok = false;
  const qlonglong v = text.trimmed().toLongLong(&ok);
  if (!ok) return std::nullopt;
  return v;
}

std::optional<int64_t> proportionalField(SizeUnit unit, int64_t typed, int thisSide, int otherSide) {
  if (thisSide <= 0 || otherSide <= 0) return std::nullopt;
  if (unit == SizeUnit::Percent) return typed;
  // Sides are below 2^31 and a typed value below 2^32 keeps the product within 64 bits.
  if (std::llabs(typed) > int64_t(UINT32_MAX)) return std::nullopt;
  // For example, typing 300 for a 600 wide, 400 high bitmap gives 400*300/600 = 200.
  return roundHalfEven(int64_t(otherSide) * typed, thisSide);
}

ResizeDecision decideResize(SizeUnit unit, const QString& widthField, const QString& heightField, int width, int height) {
  ResizeDecision d;
  if (width <= 0 || height <= 0) {
    d.refusal = QStringLiteral("没有可调整大小的图像。");
    return d;
  }
  const std::optional<int64_t> w = sizeFieldNumber(widthField), h = sizeFieldNumber(heightField);
  // Unparsable, zero or negative fields return with an empty refusal, the case the header calls
  // simply unusable.
  if (!w || !h || *w <= 0 || *h <= 0) return d;
  int64_t newWidth = *w, newHeight = *h;
  if (unit == SizeUnit::Percent) {
    const auto scaled = [](int64_t side, int64_t percent) -> std::optional<int64_t> {
      const auto product = checkedMul(uint64_t(side), uint64_t(percent));
      if (!product || *product > uint64_t(INT64_MAX)) return std::nullopt;
      // For example, 101 px at 50 % is 5050/100 = 50.5, which rounds to even 50.
      return roundHalfEven(int64_t(*product), 100);
    };
    const auto sw = scaled(width, newWidth), sh = scaled(height, newHeight);
    if (!sw || !sh) {
      d.refusal = QStringLiteral("调整后的图像太大。");
      return d;
    }
    newWidth = *sw;
    newHeight = *sh;
  }
  // Pixel values are already positive here, but percentages can round down to 0: 1 px at 49 %
  // gives 0.
  if (newWidth == 0 || newHeight == 0) {
    d.refusal = QStringLiteral("调整后的图像宽 %1 像素、高 %2 像素，无法调整为这个大小。").arg(newWidth).arg(newHeight);
    return d;
  }
  if (!withinPixelBudget(newWidth, newHeight)) {
    d.refusal = QStringLiteral("调整后的图像太大（%1 x %2 像素）。").arg(newWidth).arg(newHeight);
    return d;
  }
  d.resample = true;
  d.width = int(newWidth);
  d.height = int(newHeight);
  return d;
}

}  // namespace vm
