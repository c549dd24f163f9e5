/*
 * A print dialog over an engine's image and print settings. The constructor builds the controls,
 * opens the first printer choice and fills the controls from the engine's PrintPreviewParams. From
 * then on, every change of an edit, combo, page, size or printer redraws the preview through
 * DrawPreview. DrawPreview reads the controls as preview arguments and renders the current page,
 * while fFilling silences those redraws during bulk updates. OK checks refusal, stores the
 * controls into the engine and prints, closing only on success. done runs on every close: it
 * restores the engine's image and records the dialog size.
 */
#include "print_dialog/print_dialog.h"

#include <QAccessible>
#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrinterInfo>
#include <QResizeEvent>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "print/print_image.h"
#include "print/qt_printer.h"
#include "print_dialog/print_dialog_texts.h"
#include "view/display_color.h"
#include "view/view_clipboard.h"

namespace vm {

namespace {

constexpr double kMarginStep = 0.01;  // the margin, width and height arrows

QString label(TPrintText text) { return printText(text) + ":"; }
QString group(TPrintText text) { return " " + printText(text) + " "; }

bool selectableUnit(TIEDialogsMeasureUnit unit) {
  return unit == ieduSelectableDefInches || unit == ieduSelectableDefCm;
}

// A PDF file of A4 pages at 300 dpi, named when the document begins: choosing it asks
// nothing, and cancelling the name starts no document.
class PdfFileNamedAtPrint : public TIEPrinter {
 public:
  // The first printer has an empty file name and only answers PageWidth, PageHeight and the
  // resolutions. This lets the preview lay out an A4 page before any name is asked.
  PdfFileNamedAtPrint() : fPages(TQtPrinter::PdfPrinter({}, kA4Width, kA4Height, kPdfDpi)) {}
  void SetTitle(const std::string& Title) override { fTitle = Title; }
  // An empty name, as after cancelling the file dialog, returns false, so no document starts and
  // PrintImage reports failure.
  bool BeginDoc() override {
    const QString name = QFileDialog::getSaveFileName(QApplication::activeModalWidget(), printText(TPrintText::PdfFile),
                                                      {}, "PDF (*.pdf)");
    if (name.isEmpty()) return false;
    // The named printer replaces the metrics-only one. SetTitle stored the title before this
    // object existed, so it is passed on here.
    fPages = TQtPrinter::PdfPrinter(QFile::encodeName(name).toStdString(), kA4Width, kA4Height, kPdfDpi);
    fPages->SetTitle(fTitle);
    return fPages->BeginDoc();
  }
  bool NewPage() override { return fPages->NewPage(); }
  bool EndDoc() override { return fPages->EndDoc(); }
  TIEPrintCanvas& Canvas() override { return fPages->Canvas(); }
  int PageWidth() const override { return fPages->PageWidth(); }
  int PageHeight() const override { return fPages->PageHeight(); }
  int XDpi() const override { return fPages->XDpi(); }
  int YDpi() const override { return fPages->YDpi(); }

 private:
  static constexpr double kA4Width = 8.27, kA4Height = 11.69;  // inches
  static constexpr int kPdfDpi = 300;
  std::unique_ptr<TQtPrinter> fPages;  // before the name is known: the page metrics only
  std::string fTitle;
};

}  // namespace

TfiePrnForm2::TfiePrnForm2(TImageIO& IO, TIEDialogsMeasureUnit Unit, std::vector<TPrinterChoice> Printers,
                           const QString& TaskName, QWidget* parent)
    : QDialog(parent), fIO(IO), fUnit(Unit), fPrinters(std::move(Printers)), fTaskName(TaskName),
      fCaption(printText(TPrintText::Caption)) {
  setObjectName("fiePrnForm2");
  // ShowMessage is a settable function; by default it shows a warning box under the window's
  // title.
  ShowMessage = [this](const QString& text) { QMessageBox::warning(this, windowTitle(), text); };
  setFont(QFont("Tahoma"));
  buildControls();
  // With an empty choice list fPrinter stays null: the preview stays blank and OK is refused with
  // NoPrinter.
  if (!fPrinters.empty()) fPrinter = fPrinters.front().Open();
  // Filled after the controls exist; it ends in sizeChanged, which draws the first preview.
  fillFromParams();
  resize(603, 381);
  setMinimumSize(600, 420);
  // The size before restoring. done stores a size only when the dialog ends at a different one.
  fInitialClientSize = size();
  restoreSize();
}

// The size of the last dialog, shrunk to the screen and centred on it.
void TfiePrnForm2::restoreSize() {
  const TIOPrintPreviewParams& p = fIO.PrintPreviewParams;
  // A maximized dialog, or a stored size of -1 or too small, keeps the default size.
  if (p.DlgMaximized || p.DlgWidth < 300 || p.DlgHeight < 200) return;
  QScreen* screen = QGuiApplication::primaryScreen();
  // Without a screen the area equals the stored size, so nothing is shrunk.
  const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, p.DlgWidth, p.DlgHeight);
  resize(QSize(p.DlgWidth, p.DlgHeight).boundedTo(area.size()));
  // Centred, but never left of or above the available area.
  move(std::max(area.left(), area.center().x() - width() / 2), std::max(area.top(), area.center().y() - height() / 2));
}

void TfiePrnForm2::buildControls() {
  // Every arrow edit redraws the preview on each text change.
  const auto arrowEdit = [this](const char* name, double step, double minimum, TPrintText text) {
    auto* e = new TArrowEdit(name, step, minimum, this);
    e->setAccessibleName(printText(text));
    connect(e, &TArrowEdit::changed, this, &TfiePrnForm2::DrawPreview);
    return e;
  };
  const auto combo = [this](const char* name, TPrintText text) {
    auto* c = new QComboBox(this);
    c->setObjectName(name);
    c->setAccessibleName(printText(text));
    return c;
  };

  grpPreview = new QGroupBox(group(TPrintText::Preview), this);
  ImageView1 = new QLabel(grpPreview);
  ImageView1->setObjectName("ImageView1");
  ImageView1->setAccessibleName(printText(TPrintText::Preview));
  ImageView1->setAlignment(Qt::AlignCenter);
  ImageView1->setMinimumSize(200, 200);
  // The Ignored size policy keeps the pixmap's size out of the layout, so the label follows the
  // dialog and DrawPreview renders to the label's size.
  ImageView1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  ImageView1->setAutoFillBackground(true);
  ImageView1->setBackgroundRole(QPalette::Button);
  btnPreviousPage = new QToolButton(grpPreview);
  btnPreviousPage->setObjectName("btnPreviousPage");
  btnPreviousPage->setArrowType(Qt::LeftArrow);
  btnPreviousPage->setAccessibleName(printText(TPrintText::PreviousPage));
  btnNextPage = new QToolButton(grpPreview);
  btnNextPage->setObjectName("btnNextPage");
  btnNextPage->setArrowType(Qt::RightArrow);
  btnNextPage->setAccessibleName(printText(TPrintText::NextPage));
  // ShowPage takes any number; DrawPreview clamps it to the pages there are.
  connect(btnPreviousPage, &QToolButton::clicked, this, [this] { ShowPage(fPage - 1); });
  connect(btnNextPage, &QToolButton::clicked, this, [this] { ShowPage(fPage + 1); });
  auto* pageRow = new QHBoxLayout;
  pageRow->addWidget(btnPreviousPage);
  pageRow->addStretch();
  pageRow->addWidget(btnNextPage);
  auto* previewLayout = new QVBoxLayout(grpPreview);
  previewLayout->addWidget(ImageView1, 1);
  previewLayout->addLayout(pageRow);

  // Left untitled here; applyUnitTexts titles it with the unit.
  grpMargins = new QGroupBox(this);
  Edit1 = arrowEdit("Edit1", kMarginStep, 0, TPrintText::Top);
  Edit2 = arrowEdit("Edit2", kMarginStep, 0, TPrintText::Left);
  Edit3 = arrowEdit("Edit3", kMarginStep, 0, TPrintText::Right);
  Edit4 = arrowEdit("Edit4", kMarginStep, 0, TPrintText::Bottom);
  auto* margins = new QGridLayout(grpMargins);
  margins->addWidget(new QLabel(label(TPrintText::Top)), 0, 0);
  margins->addWidget(Edit1, 0, 1);
  margins->addWidget(new QLabel(label(TPrintText::Left)), 0, 2);
  margins->addWidget(Edit2, 0, 3);
  margins->addWidget(new QLabel(label(TPrintText::Right)), 1, 2);
  margins->addWidget(Edit3, 1, 3);
  margins->addWidget(new QLabel(label(TPrintText::Bottom)), 1, 0);
  margins->addWidget(Edit4, 1, 1);

  grpSize = new QGroupBox(group(TPrintText::SizeAndLocation), this);
  cmbPosition = combo("cmbPosition", TPrintText::Position);
  cmbPosition->addItems(printPositionTexts());
  cmbPrintSize = combo("cmbPrintSize", TPrintText::SizeLabel);
  cmbPrintSize->addItems(printSizeTexts());
  edtWidth = arrowEdit("edtWidth", kMarginStep, 0, TPrintText::Width);
  edtHeight = arrowEdit("edtHeight", kMarginStep, 0, TPrintText::Height);
  // Page counts step by whole pages and never go below one.
  edtPagesWide = arrowEdit("edtPagesWide", 1, 1, TPrintText::PagesAcross);
  edtPagesHigh = arrowEdit("edtPagesHigh", 1, 1, TPrintText::PagesDown);
  lblWidthUnit = new QLabel(this);
  lblHeightUnit = new QLabel(this);
  auto* size = new QFormLayout(grpSize);
  size->addRow(label(TPrintText::Position), cmbPosition);
  size->addRow(label(TPrintText::SizeLabel), cmbPrintSize);
  const auto withUnit = [](TArrowEdit* e, QLabel* unit) {
    auto* row = new QHBoxLayout;
    row->addWidget(e, 1);
    row->addWidget(unit);
    return row;
  };
  size->addRow(label(TPrintText::Width), withUnit(edtWidth, lblWidthUnit));
  size->addRow(label(TPrintText::Height), withUnit(edtHeight, lblHeightUnit));
  size->addRow(label(TPrintText::PagesAcross), edtPagesWide);
  size->addRow(label(TPrintText::PagesDown), edtPagesHigh);
  connect(cmbPosition, &QComboBox::currentIndexChanged, this, &TfiePrnForm2::DrawPreview);
  // A size mode change goes through sizeChanged, which also returns to the first page.
  connect(cmbPrintSize, &QComboBox::currentIndexChanged, this, &TfiePrnForm2::sizeChanged);

  grpOther = new QGroupBox(group(TPrintText::Other), this);
  edtGamma = arrowEdit("edtGamma", 0.1, 0, TPrintText::Gamma);
  cmbMeasurement = combo("cmbMeasurement", TPrintText::Measurement);
  // Index 0 is inches and index 1 is cm; switchUnit and fillFromParams rely on this order.
  cmbMeasurement->addItems({printText(TPrintText::Inches), QStringLiteral("cm")});
  cmbPrinter = combo("cmbPrinter", TPrintText::Printer);
  for (const TPrinterChoice& choice : fPrinters) cmbPrinter->addItem(choice.Name);
  chkAnnotations = new QCheckBox(printText(TPrintText::Annotations), this);
  chkAnnotations->setObjectName("chkAnnotations");
  chkAnnotations->setAccessibleName(printText(TPrintText::Annotations));
  chkAnnotations->hide();
  connect(chkAnnotations, &QCheckBox::toggled, this, [this](bool on) {
    // Toggling swaps the engine's bitmap between the annotated and the plain one.
    fIO.SetIEBitmap(on ? fAnnotatedImage : fPlainImage);
    DrawPreview();
  });
  auto* other = new QFormLayout(grpOther);
  other->addRow(label(TPrintText::Gamma), edtGamma);
  other->addRow(label(TPrintText::Measurement), cmbMeasurement);
  other->addRow(label(TPrintText::Printer), cmbPrinter);
  other->addRow(chkAnnotations);
  connect(cmbMeasurement, &QComboBox::currentIndexChanged, this,
          [this](int index) { switchUnit(index == 1 ? ieduSelectableDefCm : ieduSelectableDefInches); });
  connect(cmbPrinter, &QComboBox::currentIndexChanged, this, &TfiePrnForm2::selectPrinter);

  btnSetup = new QPushButton(printText(TPrintText::Setup) + "...", this);
  btnSetup->setAccessibleName(btnSetup->text());
  btnSetup->setObjectName("btnSetup");
  btnOK = new QPushButton(printText(TPrintText::OK), this);
  btnOK->setObjectName("btnOK");
  btnOK->setDefault(true);
  btnCancel = new QPushButton(printText(TPrintText::Cancel), this);
  btnCancel->setObjectName("btnCancel");
  connect(btnSetup, &QPushButton::clicked, this, &TfiePrnForm2::setup);
  // OK runs the overridden accept, which may keep the dialog open.
  connect(btnOK, &QPushButton::clicked, this, &TfiePrnForm2::accept);
  connect(btnCancel, &QPushButton::clicked, this, &TfiePrnForm2::reject);

  auto* right = new QVBoxLayout;
  right->addWidget(grpMargins);
  right->addWidget(grpSize);
  right->addWidget(grpOther);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(btnSetup);
  buttons->addStretch();
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  right->addLayout(buttons);
  auto* main = new QHBoxLayout(this);
  main->addWidget(grpPreview, 1);
  main->addLayout(right);
}

void TfiePrnForm2::fillFromParams() {
  // Every control set below would redraw. fFilling makes DrawPreview and switchUnit return at once
  // until the single sizeChanged at the end.
  fFilling = true;
  const TIOPrintPreviewParams& p = fIO.PrintPreviewParams;
  const double f = MeasureUnitFactor(fUnit);
  Edit1->setValue(p.MarginTop);
  Edit2->setValue(p.MarginLeft);
  Edit3->setValue(p.MarginRight);
  Edit4->setValue(p.MarginBottom);
  // Nine positions and six size modes; stored values out of range are clamped.
  cmbPosition->setCurrentIndex(std::clamp(int(p.Position), 0, 8));
  cmbPrintSize->setCurrentIndex(std::clamp(int(p.Size), 0, 5));
  const bool poster = p.Size == psMultiplePages;
  // Width and Height are stored as -1 for modes without a size, so only a positive pair counts as
  // given.
  const bool given = p.Width > 0 && p.Height > 0;
  const TIEBitmap& image = *fIO.IEBitmap();
  // An image without a resolution counts as 96 dpi.
  const double dpix = fIO.Params().DpiX() > 0 ? fIO.Params().DpiX() : 96;
  const double dpiy = fIO.Params().DpiY() > 0 ? fIO.Params().DpiY() : 96;
  // Without a given size, the edit shows the image's natural size in the dialog unit. Example:
  // 1920 pixels at 96 dpi are 20 in, times f.
  edtWidth->setValue(given && !poster ? p.Width : image.Width() / dpix * f);
  edtHeight->setValue(given && !poster ? p.Height : image.Height() / dpiy * f);
  // A poster keeps its pages across and down in Width and Height.
  edtPagesWide->setValue(given && poster ? std::trunc(p.Width) : 1);
  edtPagesHigh->setValue(given && poster ? std::trunc(p.Height) : 1);
  edtGamma->setValue(p.Gamma);
  cmbMeasurement->setEnabled(selectableUnit(fUnit));
  // A factor of 1 means inches. Setting the index here converts nothing, since switchUnit returns
  // while filling.
  cmbMeasurement->setCurrentIndex(f == 1.0 ? 0 : 1);
  applyUnitTexts();
  fFilling = false;
  sizeChanged();
}

void TfiePrnForm2::applyUnitTexts() {
  const QString unit = unitText(fUnit);
  grpMargins->setTitle(" " + printText(TPrintText::Margins) + " (" + unit + ") ");
  lblWidthUnit->setText(unit);
  lblHeightUnit->setText(unit);
}

void TfiePrnForm2::switchUnit(TIEDialogsMeasureUnit unit) {
  // Returns while filling and on the current unit, so values are never converted twice.
  if (fFilling || unit == fUnit) return;
  const double factor = MeasureUnitFactor(unit) / MeasureUnitFactor(fUnit);
  fUnit = unit;
  // fFilling holds back the redraw for each converted edit; one DrawPreview follows.
  fFilling = true;
  for (TArrowEdit* e : {Edit1, Edit2, Edit3, Edit4, edtWidth, edtHeight})
    if (const double v = e->value(NAN); !std::isnan(v)) e->setValue(v * factor);
  fFilling = false;
  applyUnitTexts();
  DrawPreview();
}

void TfiePrnForm2::sizeChanged() {
  const bool poster = cmbPrintSize->currentIndex() == psMultiplePages;
  // Width and height can be typed only for a specified size, and the page counts show only for a
  // poster.
  edtWidth->setEnabled(cmbPrintSize->currentIndex() == psSpecifiedSize);
  edtHeight->setEnabled(cmbPrintSize->currentIndex() == psSpecifiedSize);
  for (QWidget* w : std::initializer_list<QWidget*>{edtPagesWide, edtPagesHigh}) w->setVisible(poster);
  fPage = 0;
  DrawPreview();
}

TIOPrintPreviewParams TfiePrnForm2::ReadParams(bool storing) const {
  TIOPrintPreviewParams p = fIO.PrintPreviewParams;
  // Preview and stored readings use different defaults for text that is not a number. Margins
  // default to 0 for the preview and 1 when stored; sizes to 1 x 1 for the preview and 6 x 4 when
  // stored.
  const double margin = storing ? 1 : 0;
  p.MarginTop = Edit1->value(margin);
  p.MarginLeft = Edit2->value(margin);
  p.MarginRight = Edit3->value(margin);
  p.MarginBottom = Edit4->value(margin);
  // currentIndex is -1 on an empty combo; the centre and fit-to-page are taken then.
  p.Position = TIOPrintPreviewPosition(cmbPosition->currentIndex() < 0 ? ppCenter : cmbPosition->currentIndex());
  p.Size = TIOPrintPreviewSize(cmbPrintSize->currentIndex() < 0 ? psFitToPage : cmbPrintSize->currentIndex());
  if (p.Size == psSpecifiedSize) {
    p.Width = edtWidth->value(storing ? 6 : 1);
    p.Height = edtHeight->value(storing ? 4 : 1);
  } else if (p.Size == psMultiplePages) {
    // Stored as whole pages; the layout truncates what the preview reads.
    const auto pages = [storing](double v) { return storing ? std::trunc(v) : v; };
    p.Width = pages(edtPagesWide->value(storing ? 6 : 1));
    p.Height = pages(edtPagesHigh->value(storing ? 4 : 1));
  } else if (storing) {
    // Modes without a size store -1, which fillFromParams reads as no size given; the preview
    // still passes the edits' values.
    p.Width = p.Height = -1;
  } else {
    p.Width = edtWidth->value(1);
    p.Height = edtHeight->value(1);
  }
  // A gamma of 1 is the identity.
  p.Gamma = edtGamma->value(1);
  return p;
}

// Always the preview reading, in the unit shown; printing at accept uses it too.
TPrintPageArgs TfiePrnForm2::PageArgs() const { return PageArgsOf(ReadParams(false), fUnit); }

int TfiePrnForm2::PageCount() const { return PreviewPageCount(PageArgs()); }

void TfiePrnForm2::ShowPage(int page) {
  fPage = page;
  DrawPreview();
}

void TfiePrnForm2::DrawPreview() {
  if (fFilling) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const int count = PageCount();
  // The page is clamped here, so the page buttons and size changes may ask for any page.
  fPage = std::clamp(fPage, 0, count - 1);
  // Cleared first, so without a printer the label shows nothing.
  fPreview.Clear();
  if (fPrinter) {
    // On the screen the page shows the image as the view does, converted for the display.
    const std::shared_ptr<const DisplayTransform> display =
        fIO.IEBitmap() ? displayTransformFor(*fIO.IEBitmap()) : nullptr;
    PreviewPrintImage(fIO, fPreview, ImageView1->width(), ImageView1->height(), *fPrinter, PageArgs(), fPage,
                      display.get());
  }
  ImageView1->setPixmap(fPreview.IsEmpty() ? QPixmap() : QPixmap::fromImage(bitmapToQImage(fPreview)));
  // Each arrow shows only when there is a page in its direction.
  btnPreviousPage->setVisible(fPage > 0);
  btnNextPage->setVisible(fPage < count - 1);
  // The page number appears in the title only when there is more than one page.
  setWindowTitle(count > 1 ? fCaption + " (" + printText(TPrintText::PageOf).arg(fPage + 1).arg(count) + ")"
                           : fCaption);
  QApplication::restoreOverrideCursor();
}

void TfiePrnForm2::SetAnnotatedImage(TIEBitmap* annotated) {
  // The engine's own image is taken only on the first call, so later calls and done return to it,
  // not to an annotated one.
  if (!fPlainImage) fPlainImage = fIO.IEBitmap();
  fAnnotatedImage = annotated;
  chkAnnotations->setVisible(annotated != nullptr);
  // Checking may fire toggled and set the bitmap already. The next line also sets it when the
  // check state did not change.
  chkAnnotations->setChecked(annotated != nullptr);
  fIO.SetIEBitmap(annotated ? annotated : fPlainImage);
  DrawPreview();
}

void TfiePrnForm2::SetCaption(const QString& caption) {
  // An empty caption takes the default one.
  fCaption = caption.isEmpty() ? printText(TPrintText::Caption) : caption;
  DrawPreview();
}

void TfiePrnForm2::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // The preview is rendered again at the label's new size.
  DrawPreview();
}

void TfiePrnForm2::selectPrinter(int index) {
  if (index < 0 || index >= int(fPrinters.size())) return;
  // A choice whose Open returns null is not taken, and the previous printer stays.
  if (auto chosen = fPrinters[index].Open()) {
    fPrinter = std::move(chosen);
    fPrinterIndex = index;
  } else {  // the choice was abandoned (no file named for a PDF)
    // The blocker keeps the index reset from calling selectPrinter again.
    const QSignalBlocker keep(cmbPrinter);
    cmbPrinter->setCurrentIndex(fPrinterIndex);
  }
  DrawPreview();
}

void TfiePrnForm2::setup() {
  // Only a TQtPrinter has a QPrinter for the page set-up dialog, so the PDF choice opens none. Any
  // page change shows in the redraw.
  if (auto* qt = dynamic_cast<TQtPrinter*>(fPrinter.get())) {
    QPageSetupDialog dialog(&qt->Printer(), this);
    dialog.exec();
  }
  DrawPreview();
}

QString TfiePrnForm2::refusal() const {
  const TPrintPageArgs args = PageArgs();
  // Checked before printing, so a refused layout gets its own message.
  if (args.Size == iesMultiplePages && (std::trunc(args.SpecWidth) < 1 || std::trunc(args.SpecHeight) < 1))
    return printText(TPrintText::NoPosterPages);
  if (!fPrinter) return printText(TPrintText::NoPrinter);
  // The page in inches comes from device pixels. Example: 4800 pixels at 600 dpi are 8 in, so left
  // and right margins of 4.5 and 4 are refused.
  const double pageWidth = double(fPrinter->PageWidth()) / fPrinter->XDpi();
  const double pageHeight = double(fPrinter->PageHeight()) / fPrinter->YDpi();
  // The negated test also refuses NaN.
  if (!(pageWidth - args.MarginLeft - args.MarginRight > 0 && pageHeight - args.MarginTop - args.MarginBottom > 0))
    return printText(TPrintText::MarginsTooLarge);
  return {};
}

void TfiePrnForm2::accept() {
  if (const QString reason = refusal(); !reason.isEmpty()) {
    // The dialog stays open so the settings can be corrected.
    ShowMessage(reason);
    return;
  }
  const TIOPrintPreviewParams stored = ReadParams(true);
  TIOPrintPreviewParams& params = fIO.PrintPreviewParams;
  // The dialog size fields stay as the engine had them; done writes them on closing.
  const int dlgWidth = params.DlgWidth, dlgHeight = params.DlgHeight;
  params = stored;
  params.DlgWidth = dlgWidth;
  params.DlgHeight = dlgHeight;
  // The stored values are in the unit last shown, so a selectable unit is kept with them.
  if (selectableUnit(fUnit)) fIO.DialogsMeasureUnit = fUnit;
  // A failed print, including a cancelled PDF name, shows a message and leaves the dialog open
  // with the settings already stored.
  if (!PrintImage(fIO, *fPrinter, fTaskName.toStdString(), PageArgs())) {
    ShowMessage(printText(TPrintText::PrintFailed));
    return;
  }
  QDialog::accept();
}

// Runs for OK and Cancel alike.
void TfiePrnForm2::done(int result) {
  if (fPlainImage) fIO.SetIEBitmap(fPlainImage);  // the engine keeps its own image
  TIOPrintPreviewParams& params = fIO.PrintPreviewParams;
  params.DlgWidth = params.DlgHeight = -1;
  // A maximized dialog, or one left at its first size, stores -1, so restoreSize keeps the default
  // next time.
  if (!isMaximized() && size() != fInitialClientSize) {
    params.DlgWidth = width();
    params.DlgHeight = height();
  }
  QDialog::done(result);
}

std::vector<TPrinterChoice> SystemPrinterChoices() {
  QStringList names = QPrinterInfo::availablePrinterNames();
  const QString preferred = QPrinterInfo::defaultPrinterName();
  // The default printer moves to the front, so the dialog opens it first. A default that is not in
  // the list adds nothing.
  if (names.removeAll(preferred) > 0) names.prepend(preferred);
  std::vector<TPrinterChoice> choices;
  for (const QString& name : names)
    choices.push_back({name, [name] { return std::shared_ptr<TIEPrinter>(TQtPrinter::SystemPrinter(name.toStdString())); }});
  // A PDF file is always there, so a desktop without printers can still print.
  choices.push_back({printText(TPrintText::PdfFile), [] { return std::make_shared<PdfFileNamedAtPrint>(); }});
  return choices;
}

bool DoPrintPreviewDialog(TImageIO& IO, TIEDialogType /*DialogType*/, const QString& TaskName,
                          bool /*PrintAnnotations*/, const QString& Caption, bool /*PrintLayers*/, QWidget* parent,
                          std::vector<TPrinterChoice> Printers, TIEBitmap* Annotated) {
  // An empty list means the system's printers plus the PDF file.
  if (Printers.empty()) Printers = SystemPrinterChoices();
  const TIEBitmap* image = IO.IEBitmap();
  // No image, an empty one, or one of at most one pixel each way opens no dialog and returns
  // false.
  if (!image || image->IsEmpty() || (image->Width() <= 1 && image->Height() <= 1)) return false;
  // Without a task name, the job is titled with the program file's base name.
  const QString task =
      TaskName.isEmpty() ? QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() : TaskName;
  TfiePrnForm2 dialog(IO, IO.DialogsMeasureUnit, std::move(Printers), task, parent);
  dialog.SetCaption(Caption);
  if (Annotated) dialog.SetAnnotatedImage(Annotated);
  if (IO.PrintPreviewParams.DlgMaximized) dialog.setWindowState(Qt::WindowMaximized);
  // True only when OK printed successfully, since accept closes the dialog only then.
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace vm
