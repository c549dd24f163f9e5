// The print commands: the whole image (in centimetres, on the view's own engine, which keeps
// the dialog's settings) and the selected rectangle (on an engine of its own, in inches).
#include <QCoreApplication>

#include "app/form18.h"
#include "app/status_texts.h"
#include "io/image_io.h"
#include "print_dialog/print_dialog.h"
#include "vect/image_vect.h"

namespace vm {

namespace {

std::vector<TPrinterChoice> printerChoices(const std::function<std::shared_ptr<TIEPrinter>()>& open) {
  if (!open) return {};  // the system's printers
  return {{QCoreApplication::translate("vm", "Printer"), open}};
}

}  // namespace

void TForm18::AdvGlowButton6Click() {
  TImageIO& io = ImageVect1->IO();
  io.DialogsMeasureUnit = ieduCm;
  DoPrintPreviewDialog(io, iedtDialog, {}, false, {}, false, this, printerChoices(OpenPrinter));
}

void TForm18::AdvGlowButton5Click() {
  if (!ImageVect1->Selected()) {
    ShowError(kViewerCaption, QStringLiteral("请先用鼠标选择需打印部分"));
    return;
  }
  TIEBitmap selection;
  ImageVect1->CopySelectionToBitmap(selection);
  TImageIO io(&selection);
  DoPrintPreviewDialog(io, iedtDialog, {}, false, {}, false, this, printerChoices(OpenPrinter));
}

}  // namespace vm
