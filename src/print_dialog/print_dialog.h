// The engine's print dialog: margins, the print size and position, gamma and the unit, with a
// live preview of the page as the printer would print it. OK prints the engine's image and
// keeps the settings in the engine; Cancel prints nothing and keeps nothing but the dialog's
// size.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <functional>
#include <memory>
#include <vector>

#include "io/image_io.h"
#include "print/page_args.h"
#include "print/printer.h"
#include "print_dialog/arrow_edit.h"

namespace vm {

// A printer the dialog offers: its name and how to reach it.
struct TPrinterChoice {
  QString Name;
  std::function<std::shared_ptr<TIEPrinter>()> Open;
};

class TfiePrnForm2 : public QDialog {
  Q_OBJECT
 public:
  TfiePrnForm2(TImageIO& IO, TIEDialogsMeasureUnit Unit, std::vector<TPrinterChoice> Printers,
               const QString& TaskName, QWidget* parent = nullptr);

  // The dialog's settings; `storing` selects the fallbacks of text that is not a number
  // (as stored: margins 1, width 6, height 4; for the preview: margins 0, sizes 1).
  TIOPrintPreviewParams ReadParams(bool storing) const;
  TPrintPageArgs PageArgs() const;
  int PageCount() const;
  int ShownPage() const { return fPage; }
  TIEDialogsMeasureUnit Unit() const { return fUnit; }
  const TIEBitmap& PreviewBitmap() const { return fPreview; }
  void DrawPreview();
  // The caption ("Print" when empty); a poster's page is added to it.
  void SetCaption(const QString& caption);
  void ShowPage(int page);

  // Offers to print the image with its annotations drawn in (`annotated`, a bitmap of the
  // image's size that outlives the dialog): a check box, set at first, chooses which of the
  // two the preview shows and the printer prints.
  void SetAnnotatedImage(TIEBitmap* annotated);

  // Where the dialog's messages go (a message box by default).
  std::function<void(const QString&)> ShowMessage;

  QGroupBox *grpPreview, *grpMargins, *grpSize, *grpOther;
  QLabel* ImageView1;
  QToolButton *btnPreviousPage, *btnNextPage;
  TArrowEdit *Edit1, *Edit2, *Edit3, *Edit4;  // top, left, right, bottom
  QComboBox *cmbPosition, *cmbPrintSize, *cmbMeasurement, *cmbPrinter;
  TArrowEdit *edtWidth, *edtHeight, *edtPagesWide, *edtPagesHigh, *edtGamma;
  QLabel *lblWidthUnit, *lblHeightUnit;
  QCheckBox* chkAnnotations;  // hidden unless an annotated image is offered
  QPushButton *btnSetup, *btnOK, *btnCancel;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void done(int result) override;

 private:
  void buildControls();
  void fillFromParams();
  void restoreSize();
  void switchUnit(TIEDialogsMeasureUnit unit);
  void applyUnitTexts();
  void sizeChanged();
  void selectPrinter(int index);
  void setup();
  void accept() override;
  // The reason the settings cannot be printed, empty when they can.
  QString refusal() const;

  TImageIO& fIO;
  TIEDialogsMeasureUnit fUnit;
  std::vector<TPrinterChoice> fPrinters;
  std::shared_ptr<TIEPrinter> fPrinter;
  int fPrinterIndex = 0;
  QString fTaskName;
  QString fCaption;
  TIEBitmap fPreview;
  TIEBitmap* fPlainImage = nullptr;      // the engine's own image while an annotated one is offered
  TIEBitmap* fAnnotatedImage = nullptr;
  int fPage = 0;
  bool fFilling = false;
  QSize fInitialClientSize;
};

// The printers of the system, by name, the default first, and a PDF file (named when printing
// starts).
std::vector<TPrinterChoice> SystemPrinterChoices();

// Shows the print dialog for the engine's image; true when the user pressed OK and the image
// was printed. No dialog (false) for an engine without an image or with a 1 x 1 image.
// Printers: those offered, the system's when empty. Annotated: the image with the viewer's
// annotation objects drawn in, offered as the dialog's first choice (SetAnnotatedImage).
bool DoPrintPreviewDialog(TImageIO& IO, TIEDialogType DialogType = iedtDialog, const QString& TaskName = {},
                          bool PrintAnnotations = false, const QString& Caption = {}, bool PrintLayers = false,
                          QWidget* parent = nullptr, std::vector<TPrinterChoice> Printers = {},
                          TIEBitmap* Annotated = nullptr);

}  // namespace vm
