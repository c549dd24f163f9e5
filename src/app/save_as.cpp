#include "app/save_as.h"

#include <QFile>
#include <QFileInfo>

#include "image/exception.h"
#include "io/format_detect.h"
#include "io/image_io.h"
#include "vect/image_vect.h"

namespace vm {

SaveAsResult saveWithAnnotations(TImageVect& view, const std::filesystem::path& file) {
  if (!writerForName(file)) return {SaveAsResult::NoWriter, {}};
  TIEBitmap merged;
  merged.Assign(*view.IEBitmap());
  view.DrawObjectsToBitmap(merged, true, true);
  // The view's parameters (quality, compression ...) apply to the copy.
  TImageIO io(&merged);
  io.Params() = view.IO().Params();
  try {
    if (!io.SaveToFile(file, 0)) return {SaveAsResult::WriteFailed, io.LastError()};
  } catch (const EIEException& e) {  // the target cannot be created
    return {SaveAsResult::WriteFailed, e.what()};
  }
  return {};
}

}  // namespace vm
