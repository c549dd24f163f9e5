// Save as: the dialog, the command and the merge into a copy.
#include "app/save_as.h"

#include <QFile>
#include <QFileInfo>

#include "app/form18.h"
#include "app/status_texts.h"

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

void TForm18::AdvBadgeGlowButton2Click() {
  if (ImageVect1->Bitmap().IsEmpty()) return;
  const QString name = ExecuteSaveDialog();
  if (name.isEmpty()) return;
  const SaveAsResult r = saveWithAnnotations(*ImageVect1, QFile::encodeName(name).toStdString());
  if (r.outcome == SaveAsResult::NoWriter)
    ShowError(kViewerCaption, QStringLiteral("不能保存为这种格式：%1").arg(QFileInfo(name).fileName()));
  else if (r.outcome == SaveAsResult::WriteFailed)
    ShowError(kViewerCaption, QString::fromStdString(r.error));
}

}  // namespace vm
