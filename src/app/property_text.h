// The text of the image properties window: the file's name and size, the memory its pixels
// take, the pixel size, the resolution, the colour depth and the file type. Kept apart from the
// window so it can be checked without one.
#pragma once

#include <QString>
#include <cstdint>

#include "io/io_params.h"

namespace vm {

// Each line ends with "\r\n" and is followed by an empty line, also ended by "\r\n":
//   文件名: photo.jpg
//   文件大小: 120 Kb   内存: 1464 Kb
//   图像尺寸: 1000 x 500 pixel
//   分辨率: 300 x 300 dpi
//   图像颜色: 16777216 颜色 (24 位)
//   图像类型: JPEG Image (JPEG YCbCr)
// currentFile: the shown file's path (only its name part is written), empty when none;
// fileSize: its size in bytes, 0 when it was not found. An image with a colour profile adds
// its description as a line of its own after the colours:
//   色彩配置: Adobe RGB (1998)
QString propertyText(const QString& currentFile, uint64_t fileSize, const TIOParams& params,
                     const QString& colorProfile = {});

}  // namespace vm
