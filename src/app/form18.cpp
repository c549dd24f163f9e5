#include "app/form18.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QScreen>
#include <QShortcut>
#include <QSlider>
#include <QVBoxLayout>
#include <QWindow>
#include <cmath>
#include <malloc.h>

#include "app/file_list_box.h"
#include "app/save_as.h"
#include "io_dialogs/file_dialog.h"
#include "io_dialogs/previews_dialog.h"
#include "app/image_info.h"
#include "app/preloader.h"
#include "app/slideshow.h"
#include "app/status_texts.h"
#include "platform/cursors.h"
#include "platform/qt_color.h"
#include "platform/ribbon/ribbon.h"
#include "platform/ribbon/ribbon_buttons.h"
#include "platform/ribbon/status_bar.h"
#include "platform/user_settings.h"
#include "vect/image_vect.h"

namespace vm {

TForm18::TForm18(const QString& commandLineFile, std::future<DecodeResult> decodingFile, QWidget* parent)
    : FramelessWindow(parent), fDecodingAtStart(std::move(decodingFile)) {
  setObjectName("Form18");
  // The task bar shows the program's title; the caption bar shows the file.
  setWindowTitle(kApplicationTitle);
  setAttribute(Qt::WA_DeleteOnClose, false);
  QPalette background = palette();
  background.setColor(QPalette::Window, qColorOf(16181981));
  setPalette(background);
  setAutoFillBackground(true);

  fPreloader = new Preloader(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  AdvToolBarPager1 = new Ribbon(this);
  AdvToolBarPager1->setObjectName("AdvToolBarPager1");
  AdvToolBarPager1->setCaption(kViewerCaption);
  buildRibbon();
  layout->addWidget(AdvToolBarPager1);

  AdvProgressBar1 = new ThinProgressBar(this);
  AdvProgressBar1->setObjectName("AdvProgressBar1");
  AdvProgressBar1->setAccessibleName(QStringLiteral("进度"));
  AdvProgressBar1->setValue(0);
  layout->addWidget(AdvProgressBar1);

  buildViewArea();
  layout->addWidget(ImageVect1, 1);
  layout->addWidget(Panel1);
  buildStatusBar();
  layout->addWidget(AdvOfficeStatusBar1);

  wireView();
  wireCommands();
  agb_ColorManagement->setChecked(colorManagementSetting());
  applyDisplayColor();
  vm::setParametersDialog(
      [](vm::TImageIO& io, vm::TPreviewParams page, QWidget* parent) { return vm::DoPreviews(io, page, parent); });
  ExecuteOpenDialog = [this] { return vm::ExecuteOpenDialog(ImageVect1->IO(), {}, this); };
  ExecuteSaveDialog = [this] {
    TIEFileDialogOptions options;
    options.OverwritePrompt = true;  // replacing a file is asked first
    return vm::ExecuteSaveDialog(ImageVect1->IO(), options, this);
  };
  ShowError = [this](const QString& title, const QString& text) { QMessageBox::warning(this, title, text); };
  ShowMessage = [this](const QString& text) { QMessageBox::information(this, kViewerCaption, text); };

  resize(987, 715);
  if (QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());

  Timer1.setObjectName("Timer1");
  Timer1.setInterval(1000);
  connect(&Timer1, &QTimer::timeout, this, &TForm18::Timer1Timer);
  Timer1.start();

  FormCreate(commandLineFile);
  ImageInfo = new TImageInfo(this);
}

TForm18::~TForm18() = default;

void TForm18::buildViewArea() {
  ImageVect1 = new TImageVect(this);
  ImageVect1->setObjectName("ImageVect1");
  ImageVect1->setAccessibleName(QStringLiteral("图像"));
  ImageVect1->SetBackground(clBtnFace);
  ImageVect1->SetBackgroundStyle(iebsChessboard);
  ImageVect1->SetMouseInteractGeneral({miScroll});
  ImageVect1->setFocusPolicy(Qt::StrongFocus);

  // The folder list is never shown; it only holds the folder's names for browsing.
  IEFileListBox1 = new TIEFileListBox(ImageVect1);
  IEFileListBox1->setGeometry(0, 0, 160, 100);
  IEFileListBox1->hide();

  Panel1 = new QWidget(this);
  Panel1->setObjectName("Panel1");
  Panel1->setAccessibleName(QStringLiteral("页面导航"));
  Panel1->setFixedHeight(45);
  Panel1->setAutoFillBackground(true);
  QPalette window = Panel1->palette();
  window.setColor(QPalette::Window, qColorOf(clWindow));
  Panel1->setPalette(window);
  Panel2 = new QWidget(Panel1);
  Panel2->setObjectName("Panel2");
  Panel2->setGeometry(0, 0, 152, 45);
  auto* pages = new QHBoxLayout(Panel2);
  pages->setContentsMargins(4, 4, 4, 4);
  AdvShapeButton4 = new ShapeButton("AdvShapeButton4", "page-previous", Panel2);
  AdvShapeButton4->setHint(QStringLiteral("上一张"), true);
  AdvShapeButton1 = new ShapeButton("AdvShapeButton1", "page-next", Panel2);
  AdvShapeButton1->setHint(QStringLiteral("下一张"), true);
  Label3 = new QLabel(Panel2);
  Label3->setObjectName("Label3");
  Label3->setAlignment(Qt::AlignCenter);
  pages->addWidget(AdvShapeButton4);
  pages->addWidget(Label3, 1);
  pages->addWidget(AdvShapeButton1);
  Panel1->hide();
}

void TForm18::buildStatusBar() {
  AdvOfficeStatusBar1 = new PanelStatusBar(this);
  AdvOfficeStatusBar1->setObjectName("AdvOfficeStatusBar1");
  AdvOfficeStatusBar1->addPanel(190);
  AdvOfficeStatusBar1->addPanel(100);
  AdvOfficeStatusBar1->addPanel(305);
  AdvOfficeStatusBar1->addPanel(50, Qt::AlignCenter);
  AdvOfficeStatusBar1->setPanelText(3, QStringLiteral("vuemark"));
}

void TForm18::wireView() {
  ImageVect1->SetOnProgress([this](void*, int per) { ImageVect1Progress(per); });
  ImageVect1->OnViewChange = [this](void*, int) { ImageVect1ViewChange(); };
  ImageVect1->OnMouseMove = [this](void*, Qt::KeyboardModifiers, int x, int y) { ImageVect1MouseMove(x, y); };
  ImageVect1->OnDblClick = [this](void*) { ImageVect1DblClick(); };
  ImageVect1->OnKeyDown = [this](void*, int& key, Qt::KeyboardModifiers) { ImageVect1KeyDown(key); };
  ImageVect1->OnPaint = [this](void*) {
    if (OnViewPainted) OnViewPainted();
  };
}

void TForm18::runGuarded(const std::function<void()>& command) {
  try {
    command();
  } catch (const std::exception& e) {
    ShowError(kViewerCaption, QString::fromStdString(e.what()));
  }
}

template <class Command>
static auto guarded(TForm18* form, Command command) {
  return [form, command] { form->runGuarded([form, command] { (form->*command)(); }); };
}

void TForm18::onClicked(QAbstractButton* button, void (TForm18::*command)()) {
  connect(button, &QAbstractButton::clicked, this, guarded(this, command));
}

void TForm18::onKeys(const QKeySequence& keys, void (TForm18::*command)()) {
  connect(new QShortcut(keys, this), &QShortcut::activated, this, guarded(this, command));
}

void TForm18::wireCommands() {
  const auto on = [this](QAbstractButton* b, void (TForm18::*command)()) { onClicked(b, command); };
  on(AdvBadgeGlowButton1, &TForm18::AdvBadgeGlowButton1Click);
  on(AdvBadgeGlowButton2, &TForm18::AdvBadgeGlowButton2Click);
  on(AdvGlowButton22, &TForm18::AdvGlowButton22Click);
  on(AdvGlowButton7, &TForm18::AdvGlowButton7Click);
  on(AdvGlowButton8, &TForm18::AdvGlowButton8Click);
  on(AdvGlowButton27, &TForm18::AdvGlowButton27Click);
  on(AdvShapeButton1, &TForm18::AdvShapeButton1Click);
  on(AdvShapeButton4, &TForm18::AdvShapeButton4Click);
  on(AdvGlowButton4, &TForm18::AdvGlowButton4Click);
  on(AdvGlowButton24, &TForm18::AdvGlowButton24Click);
  on(AdvGlowButton10, &TForm18::AdvGlowButton10Click);
  on(AdvGlowButton11, &TForm18::AdvGlowButton11Click);
  on(AdvGlowButton12, &TForm18::AdvGlowButton12Click);
  on(AdvGlowButton6, &TForm18::AdvGlowButton6Click);
  on(AdvGlowButton5, &TForm18::AdvGlowButton5Click);
  on(AdvGlowButton21, &TForm18::AdvGlowButton21Click);
  on(AdvGlowButton25, &TForm18::AdvGlowButton25Click);
  on(AdvGlowButton28, &TForm18::AdvGlowButton28Click);
  wireDesktopCommands();
  on(agb_ColorManagement, &TForm18::agb_ColorManagementClick);
  connect(TrackBar1, &QSlider::valueChanged, this, guarded(this, &TForm18::TrackBar1Change));

  // Keyboard ways to the commands a mouse reaches on the ribbon.
  const auto key = [this](QKeySequence sequence, void (TForm18::*command)()) { onKeys(sequence, command); };
  key(QKeySequence::Open, &TForm18::AdvBadgeGlowButton1Click);
  key(QKeySequence::SaveAs, &TForm18::AdvBadgeGlowButton2Click);
  key(QKeySequence(Qt::Key_F11), &TForm18::AdvGlowButton24Click);
  key(QKeySequence(Qt::ALT | Qt::Key_Return), &TForm18::AdvGlowButton22Click);

  wireEditCommands();
  wireFontControls();
  wireSizePage();
}

void TForm18::FormCreate(const QString& commandLineFile) {
  setAcceptDrops(true);
  ImageVect1->ClearAll();
  IEFileListBox1->SetItemIndex(-1);
  EnterFullScreen = 0;
  CurrentFile = commandLineFile;
  if (CurrentFile.isEmpty()) return;
  try {
    showFile(CurrentFile, ShowFrom::StartUp);
  } catch (const std::exception& e) {
    ShowError(kViewerCaption, QString::fromStdString(e.what()));
  }
}

void TForm18::resizeEvent(QResizeEvent* event) {
  FramelessWindow::resizeEvent(event);
  FormResize();
}

void TForm18::FormResize() {
  Panel2->move(static_cast<int>(std::nearbyint((width() - Panel2->width()) / 2.0)), 0);
}

void TForm18::showEvent(QShowEvent* event) {
  FramelessWindow::showEvent(event);
  applyMaximumSize();
  // Each screen may have a profile of its own.
  connect(windowHandle(), &QWindow::screenChanged, this, &TForm18::applyDisplayColor, Qt::UniqueConnection);
}

// The window may grow to the size of its screen and no more.
void TForm18::applyMaximumSize() {
  if (QScreen* screen = this->screen()) {
    const QSize frame = frameGeometry().size() - geometry().size();
    setMaximumSize(screen->geometry().size() + frame);
  }
}

void TForm18::closeEvent(QCloseEvent* event) {
  SlideshowStop = 1;
  if (fSlideshow) fSlideshow->stop();
  FramelessWindow::closeEvent(event);
}

void TForm18::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TForm18::dropEvent(QDropEvent* event) {
  QStringList paths;
  for (const QUrl& url : event->mimeData()->urls())
    if (url.isLocalFile()) paths << url.toLocalFile();
  event->acceptProposedAction();
  try {
    TFfile(paths);
  } catch (const std::exception& e) {
    ShowError(kViewerCaption, QString::fromStdString(e.what()));
  }
}

void TForm18::TFfile(const QStringList& paths) {
  if (paths.isEmpty()) return;
  showFile(paths.first(), ShowFrom::Drop);
}

// Gives memory the program freed back to the system, as the window's timer always has.
void TForm18::Timer1Timer() { malloc_trim(0); }

void TForm18::ImageVect1Progress(int per) {
  AdvProgressBar1->setValue(per);
  if (per == 100) AdvProgressBar1->hide();
}

void TForm18::ImageVect1ViewChange() {
  AdvOfficeStatusBar1->setPanelText(1, zoomText(ImageVect1->IsEmpty2(), ImageVect1->ZoomX()));
}

void TForm18::ImageVect1MouseMove(int x, int y) {
  TIEBitmap* bitmap = ImageVect1->IEBitmap();
  if (bitmap->IsEmpty()) return;
  const int bx = std::min(std::max(0, ImageVect1->XScr2Bmp(x)), bitmap->Width() - 1);
  const int by = std::min(std::max(0, ImageVect1->YScr2Bmp(y)), bitmap->Height() - 1);
  AdvOfficeStatusBar1->setPanelText(2, pixelReadoutText(bitmap->GetPixels(bx, by)));
}

QString TForm18::statusText(int panel) const { return AdvOfficeStatusBar1->panelText(panel); }

QString TForm18::caption() const { return AdvToolBarPager1->caption(); }

void TForm18::setCaption(const QString& caption) { AdvToolBarPager1->setCaption(caption); }

void TForm18::AdvGlowButton10Click() { ImageVect1->ZoomIn(); }
void TForm18::AdvGlowButton11Click() { ImageVect1->ZoomOut(); }
void TForm18::AdvGlowButton12Click() { ImageVect1->SetZoom(100); }

void TForm18::TrackBar1Change() {
  if (std::trunc(ImageVect1->ZoomX()) != TrackBar1->value()) ImageVect1->SetZoom(TrackBar1->value());
}

}  // namespace vm
