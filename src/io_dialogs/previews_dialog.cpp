/*
 * Implements the format parameters dialog. The constructor turns the engine's parameters into a
 * TPreviewWork record that the page's widgets edit. runPreview copies the engine's parameters into
 * a writer of its own, applies the record, saves to memory and shows either the decoded result or
 * an imitated colour reduction. The first preview waits for the first showEvent; later ones come
 * from the Preview button or, with Lock preview on, from a single-shot timer that every change
 * restarts. Only store(), on OK or Apply, writes the record back into the engine's parameters.
 */
#include "io_dialogs/previews_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>
#include <exception>

#include "image/bitmap.h"
#include "io/image_io.h"
#include "io/messages.h"
#include "view/view_clipboard.h"

namespace vm {
namespace {

QString message(int index) { return QString::fromStdString(IEMessage(index)); }

// The last client size of the dialog in this process.
QSize& rememberedSize() {
  // Shared by every dialog in the process: resizeEvent writes it and buildLayout opens at least
  // this size.
  static QSize size;
  return size;
}

QString pageTitle(TPreviewParams page) {
  switch (page) {
    case ppJPEG: return "JPEG";
    case ppTIFF: return "TIFF";
    case ppGIF: return "GIF";
    case ppBMP: return "BMP";
    case ppPCX: return "PCX";
    case ppPNG: return "PNG";
    case ppWEBP: return "WebP";
    case ppAVIF: return "AVIF";
    case ppJXL: return "JPEG XL";
    // Every other page is titled TGA, matching the default page of buildPage.
    default: return "TGA";
  }
}

QPushButton* button(int index) {
  auto* b = new QPushButton(message(index));
  b->setAccessibleName(message(index));
  return b;
}

// The wait cursor for the length of a preview.
struct WaitCursor {
  // The override cursor is restored however runPreview leaves, including its early return after a
  // failed write.
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// Grey when samples are 8-bit single-channel, or when the photometric interpretation is one of the
// two grey ones at any depth.
bool isGreyTIFF(const TIOParams& params) {
  return (params.BitsPerSample == 8 && params.SamplesPerPixel == 1) ||
         params.TIFF_PhotometInterpret == ioTIFF_WHITEISZERO || params.TIFF_PhotometInterpret == ioTIFF_BLACKISZERO;
}

}  // namespace

TfIOPreviews::TfIOPreviews(TImageIO& io, TPreviewParams page, const TIOPreviewsOptions& options, QWidget* parent)
    : QDialog(parent),
      fIO(io),
      fPage(page),
      fWithLZW(bool(DefTIFF_LZWCOMPFUNC())),
      fWork(workFromParams(io.Params(), fWithLZW)) {
  setWindowTitle(message(IEMSG_PARAMETERSPREVIEW));
  // Single-shot and restarted by each change, so a burst of edits gives one preview 750 ms after
  // the last.
  fPreviewTimer.setSingleShot(true);
  fPreviewTimer.setInterval(kPreviewDelayMs);
  connect(&fPreviewTimer, &QTimer::timeout, this, &TfIOPreviews::runPreview);
  buildLayout(options);
}

void TfIOPreviews::buildLayout(const TIOPreviewsOptions& options) {
  // Sizes are given for 96 dpi and scaled: at 144 dpi the smallest size is 810×585.
  const double scale = logicalDpiX() / 96.0;
  const QSize smallest(int(540 * scale), int(390 * scale));
  setMinimumSize(smallest);
  // expandedTo keeps each dimension at least the scaled minimum, so a remembered size can only
  // enlarge the dialog.
  resize(smallest.expandedTo(rememberedSize()));

  auto* grid = new QGridLayout(this);
  auto* views = new QGridLayout;
  fSourceView = new TPreviewImageView(message(IEMSG_ORIGINAL));
  fResultView = new TPreviewImageView(message(IEMSG_RESULT));
  // Zooming or panning the source makes the result view follow, so both show the same region.
  connect(fSourceView, &TPreviewImageView::viewChanged, this,
          [this] { fResultView->setView(fSourceView->zoom(), fSourceView->origin()); });
  views->addWidget(new QLabel(message(IEMSG_ORIGINAL) + ":"), 0, 0);
  views->addWidget(new QLabel(message(IEMSG_RESULT) + ":"), 0, 1);
  views->addWidget(fSourceView, 1, 0);
  views->addWidget(fResultView, 1, 1);
  views->setRowStretch(1, 1);
  grid->addLayout(views, 0, 0);

  fProgress = new QProgressBar;
  fProgress->setMaximumHeight(6);
  fProgress->setTextVisible(false);
  fProgress->setAccessibleName("Progress");
  grid->addWidget(fProgress, 1, 0);

  fPages = new QTabWidget;
  fPages->setFixedHeight(int(130 * scale));
  fPages->addTab(buildPage(), pageTitle(fPage));
  grid->addWidget(fPages, 2, 0);
  // addSizes, run inside buildPage, created fOriginalSize, so it can only be filled after the tab
  // exists. A 100×50 bitmap with 300-byte rows reports 15000.
  fOriginalSize->setText(originalSizeText(fIO.IEBitmap()->RowLen() * fIO.IEBitmap()->Height()));

  auto* buttons = new QVBoxLayout;
  fOK = button(IEMSG_OK);
  fOK->setDefault(true);
  fCancel = button(IEMSG_CANCEL);
  fPreviewButton = button(IEMSG_PREVIEW);
  fApply = button(IEMSG_APPLY);
  fApply->setVisible(options.ApplyButton);
  // Disabled until the first change; applyClicked disables it again until the next one.
  fApply->setEnabled(false);
  for (QPushButton* b : {fOK, fCancel, fPreviewButton, fApply}) buttons->addWidget(b);
  buttons->addStretch(1);
  grid->addLayout(buttons, 0, 1, 3, 1);

  fLock = new QCheckBox(message(IEMSG_LOCKPREVIEW));
  fLock->setAccessibleName(message(IEMSG_LOCKPREVIEW));
  fLock->setChecked(options.LockPreview);
  // Hidden while the preview is locked, since changes then run previews themselves.
  fPreviewButton->setVisible(!options.LockPreview);
  grid->addWidget(fLock, 3, 0, 1, 2);

  connect(fOK, &QPushButton::clicked, this, [this] {
    // store() before accept() so the values are in the engine's parameters when exec returns
    // Accepted; Cancel only rejects.
    store();
    accept();
  });
  connect(fCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(fPreviewButton, &QPushButton::clicked, this, &TfIOPreviews::runPreview);
  connect(fApply, &QPushButton::clicked, this, &TfIOPreviews::applyClicked);
  connect(fLock, &QCheckBox::toggled, this, [this](bool locked) { fPreviewButton->setVisible(!locked); });
}

QComboBox* TfIOPreviews::list(const QString& caption) const { return findChild<QComboBox*>(caption); }

void TfIOPreviews::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Only the first show loads the source and runs a preview; a later show keeps the views as they
  // are.
  if (fOpened) return;
  fOpened = true;
  fSourceView->setImage(bitmapToQImage(*fIO.IEBitmap()));
  fSourceView->fit();
  runPreview();
}

void TfIOPreviews::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  rememberedSize() = event->size();
}

void TfIOPreviews::changed() {
  if (fApply) fApply->setEnabled(true);
  // Only with Lock preview checked does a change schedule a preview; otherwise it waits for the
  // button.
  if (fLock && fLock->isChecked()) fPreviewTimer.start();
}

void TfIOPreviews::store() { storeWork(fPage, fWork, fIO.Params()); }

void TfIOPreviews::applyClicked() {
  store();
  fApply->setEnabled(false);
}

void TfIOPreviews::runPreview() {
  // Previews before the first show are ignored; showEvent runs the first one.
  if (!fOpened) return;
  ++fPreviewRuns;
  const WaitCursor wait;
  // The page's values go into a record of the preview's own, never into the engine's.
  TImageIO writer(fIO.IEBitmap());
  writer.Params() = fIO.Params();
  storeWork(fPage, fWork, writer.Params());
  // The one-sample setting applies only to this writer's copy, not to what store() writes.
  if (fPage == ppGIF) writer.Params().SamplesPerPixel = 1;

  fProgress->setValue(0);
  TIEMemoryStream stream;
  const bool written = writer.SaveToStream(stream, fileTypeOfPage(fPage));
  fProgress->setValue(50);
  // After a failed write the bar stays at 50 and the previous result and compressed size remain.
  if (!written) return;
  fCompressedSize->setText(compressedSizeText(stream.Size()));
  if (fPage == ppJPEG || fPage == ppWEBP || fPage == ppAVIF || fPage == ppJXL) {
    // Lossy formats: the result is the written file decoded again.
    TIEBitmap decoded;
    TImageIO reader(&decoded);
    // The decoder reads the written bytes from memory; a failed decode keeps the previous result
    // image.
    TIEMemoryStream bytes = TIEMemoryStream::View(stream.Data());
    if (reader.LoadFromStream(bytes, fileTypeOfPage(fPage))) fResultView->setImage(bitmapToQImage(decoded));
  } else {
    // Other formats are not decoded again; the result imitates their colour reduction on the
    // source.
    imitateResult(writer.Params());
  }
  fResultView->setView(fSourceView->zoom(), fSourceView->origin());
  fProgress->setValue(100);
}

// Shows a copy of the source with the colours the written file would have.
void TfIOPreviews::imitateResult(const TIOParams& params) {
  try {
    TIEBitmap copy;
    copy.Assign(*fIO.IEBitmap());
    // depth is bits per pixel: 4 bits × 1 sample gives 4, so reduceColors gets 1 << 4 = 16
    // colours; 8 × 3 = 24 leaves the copy as it is.
    const int depth = params.BitsPerSample * params.SamplesPerPixel;
    // TIFF photometric values from CMYK up are shown unchanged at any depth.
    const bool leftAsIs = fPage == ppTIFF && params.TIFF_PhotometInterpret >= ioTIFF_CMYK;
    if (depth <= 8 && !leftAsIs) {
      if (fPage == ppTIFF && isGreyTIFF(params)) {
        // Going to 8-bit grey and back to ie24RGB drops the colour while the copy stays RGB.
        copy.SetPixelFormat(ie8g);
        copy.SetPixelFormat(ie24RGB);
      } else {
        reduceColors(copy, 1 << depth);
      }
    }
    fResultView->setImage(bitmapToQImage(copy));
  } catch (const std::exception&) {
    // A failure leaves the previous result image and is reported only in the window title.
    setWindowTitle("Result cannot be shown but parameters may be entered");
  }
}

bool DoPreviews(TImageIO& io, TPreviewParams page, QWidget* parent, const TIOPreviewsOptions& options) {
  TIEBitmap* bitmap = io.IEBitmap();
  if (!bitmap || bitmap->IsEmpty()) return false;
  // The conversion is done in place, so the engine's bitmap keeps its new format even when the
  // dialog is cancelled.
  if (bitmap->PixelFormat() != ie24RGB && bitmap->PixelFormat() != ie1g) bitmap->SetPixelFormat(ie24RGB);
  if (page == ppNone) page = pageOfFileType(io.Params().FileType);
  // ppJ2000 is refused like ppNone.
  if (page == ppNone || page == ppJ2000) return false;
  TfIOPreviews dialog(io, page, options, parent);
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace vm
