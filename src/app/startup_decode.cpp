#include "app/startup_decode.h"

#include <QFile>

#include "image/system_colors.h"
#include "io/file_types.h"
#include "io/format_detect.h"

namespace vm {

std::future<DecodeResult> startDecoding(const QString& file) {
  if (file.isEmpty()) return {};
  const std::filesystem::path path = QFile::encodeName(file).toStdString();
  const int format = FormatOfFile(path, FormatOfFileMode::Fallback);
  // Metafiles and object files are drawn with Qt, which needs the application made first.
  if (format == ioWMF || format == ioEMF || format == ioIEV || format == ioALL) return {};
  // The view starts with the button-face background, the PNG preset a load would take.
  const DecodeRequest request{path, TIOParams{}, DecodeMode::Auto, resolvedRGB(clBtnFace)};
  return std::async(std::launch::async, [request] { return decodeFile(request); });
}

}  // namespace vm
