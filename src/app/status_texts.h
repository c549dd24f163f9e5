// The texts the main window shows: its caption, the status-bar panels and the page counter.
// Kept apart from the window so they can be checked without one.
#pragma once

#include <QString>

#include "image/pixel_format.h"

namespace vm {

// The window's caption with no file, and the task bar's title (a different word).
inline const QString kViewerCaption = QStringLiteral("图像查看器");
inline const QString kApplicationTitle = QStringLiteral("图片查看器");

// "图像查看器---" followed by the path.
QString captionForFile(const QString& path);
// "分辨率: 640 x 480 像素".
QString resolutionText(int width, int height);
// "  Zoom: 34%" (the zoom rounded to the nearest integer, ties to the even one); empty when
// no image is shown.
QString zoomText(bool viewEmpty, double zoomX);
// "R: 255   G: 16   B: 0    #FF1000".
QString pixelReadoutText(const TRGB& pixel);
// " 1 / 3" for the first of three pages.
QString pageCounterText(int imageIndex, int imageCount);

}  // namespace vm
