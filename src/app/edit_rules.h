// Window-free rules of the edit and size pages: font sizes in points against the pixel
// heights text objects keep, the size field kept in proportion, and what a resize asks for.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace vm {

// Text objects keep a character height in pixels at 96 pixels per inch, negative as a
// logical-font height; the font controls show points. Both round to nearest.
int fontHeightOfPoints(int points);
int pointsOfFontHeight(int height);

// n / d rounded to nearest, ties to the even neighbour; d is not 0.
int64_t roundHalfEven(int64_t n, int64_t d);

// The number in a size field: an integer, optionally signed and surrounded by blanks.
std::optional<int64_t> sizeFieldNumber(const QString& text);

enum class SizeUnit { Pixels, Percent };

// With the aspect ratio kept, what the other field shows when this one reads typed: the same
// per cent, or the other side in proportion (thisSide and otherSide are the bitmap's pixels
// along the two directions). Nothing for an empty bitmap: the other field stays as it is.
std::optional<int64_t> proportionalField(SizeUnit unit, int64_t typed, int thisSide, int otherSide);

// What the resize command does with the two fields on a bitmap of width x height.
struct ResizeDecision {
  bool resample = false;
  int width = 0, height = 0;  // the new size when resample
  QString refusal;            // why nothing is resampled; empty when the fields are simply unusable
};
ResizeDecision decideResize(SizeUnit unit, const QString& widthField, const QString& heightField, int width, int height);

}  // namespace vm
