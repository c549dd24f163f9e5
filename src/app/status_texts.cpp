/*
 * Builds the window caption, the status-bar texts and the page counter as plain strings. Each one
 * comes only from its arguments, with no state shared between calls.
 */
#include "app/status_texts.h"

#include <cmath>

namespace vm {

QString captionForFile(const QString& path) { return kViewerCaption + QStringLiteral("---") + path; }

QString resolutionText(int width, int height) {
  return QStringLiteral("分辨率: %1 x %2 像素").arg(width).arg(height);
}

QString zoomText(bool viewEmpty, double zoomX) {
  if (viewEmpty) return {};
  // nearbyint rounds in the default mode, to nearest with ties to even.
  return QStringLiteral("  Zoom: %1%").arg(static_cast<long long>(std::nearbyint(zoomX)));
}

QString pixelReadoutText(const TRGB& pixel) {
  // Each channel becomes two upper-case hex digits, padded with a zero, so 16 gives "10" and 255
  // gives "FF".
  const auto hex = [](int v) { return QStringLiteral("%1").arg(v, 2, 16, QLatin1Char('0')).toUpper(); };
  return QStringLiteral("R: %1   G: %2   B: %3    #%4%5%6")
      .arg(pixel.r)
      .arg(pixel.g)
      .arg(pixel.b)
      .arg(hex(pixel.r), hex(pixel.g), hex(pixel.b));
}

QString pageCounterText(int imageIndex, int imageCount) {
  // The index counts from zero and the counter from one, so index 0 of 3 reads " 1 / 3".
  return QStringLiteral(" %1 / %2").arg(imageIndex + 1).arg(imageCount);
}

}  // namespace vm
