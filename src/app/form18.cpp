/*
 * Builds the viewer's main window and connects each control to the object that runs its command.
 * The constructor creates the ribbon, progress bar, view area and status bar, then fills the
 * prompts, then creates the command objects, and only then wires the signals. This order matters
 * because the command objects take references to those widgets and to the prompts. Handlers run
 * through runGuarded, so an exception from a command becomes an error message instead of leaving
 * the event loop. The session reports shown documents, failures and progress back through signals,
 * and closing first asks the file commands to settle unsaved changes.
 */
#include "app/form18.h"

#include <QApplication>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QScreen>
#include <QShortcut>
#include <QSlider>
#include <QVBoxLayout>
#include <QWindow>
#include <cmath>
#include <malloc.h>

#include "app/browse_commands.h"
#include "app/desktop_commands.h"
#include "app/edit_tools.h"
#include "app/file_commands.h"
#include "app/font_controls.h"
#include "app/image_info.h"
#include "app/image_transforms.h"
#include "app/screen_modes.h"
#include "app/size_page.h"
#include "app/status_texts.h"
#include "app/view_commands.h"
#include "io_dialogs/file_dialog.h"
#include "io_dialogs/previews_dialog.h"
#include "platform/qt_color.h"
#include "platform/ribbon/ribbon.h"
#include "platform/ribbon/ribbon_buttons.h"
#include "platform/ribbon/selectors.h"
#include "platform/ribbon/status_bar.h"
#include "vect/image_vect.h"

namespace vm {

// Session is declared before IEFileListBox1, so it already exists when the list pointer is taken
// from it; the list belongs to the session.
TForm18::TForm18(const QString& commandLineFile, std::future<DecodeResult> decodingFile, QWidget* parent)
    : FramelessWindow(parent), Session(new BrowseSession(this)), IEFileListBox1(&Session->Files()) {
  setObjectName("Form18");
  // The task bar shows the program's title; the caption bar shows the file.
  setWindowTitle(kApplicationTitle);
  // Closing the window does not make Qt delete the object.
  setAttribute(Qt::WA_DeleteOnClose, false);
  QPalette background = palette();
  background.setColor(QPalette::Window, qColorOf(16181981));
  setPalette(background);
  setAutoFillBackground(true);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  AdvToolBarPager1 = new Ribbon(this);
  AdvToolBarPager1->setObjectName("AdvToolBarPager1");
  AdvToolBarPager1->setCaption(kViewerCaption);
  // buildCommands and the wiring below read the ribbon control fields, so the ribbon has to be
  // built before them.
  buildRibbon();
  layout->addWidget(AdvToolBarPager1);

  AdvProgressBar1 = new ThinProgressBar(this);
  AdvProgressBar1->setObjectName("AdvProgressBar1");
  AdvProgressBar1->setAccessibleName(QStringLiteral("进度"));
  AdvProgressBar1->setValue(0);
  layout->addWidget(AdvProgressBar1);

  buildViewArea();
  // Stretch factor 1 gives the view all the height that the fixed-height bars leave.
  layout->addWidget(ImageVect1, 1);
  layout->addWidget(Panel1);
  buildStatusBar();
  layout->addWidget(AdvOfficeStatusBar1);

  // Must exist before buildCommands, which passes it to FileCommands by reference.
  ImageInfo = new TImageInfo(this);
  givePromptsTheirDialogs();
  buildCommands();
  wireView();
  wireCommands();
  // Applies the display color setting once at start; followScreen applies it again when the window
  // moves to another screen.
  ViewPage->applyDisplayColor();

  resize(987, 715);
  if (QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());

  Timer1.setObjectName("Timer1");
  Timer1.setInterval(1000);
  connect(&Timer1, &QTimer::timeout, this, &TForm18::Timer1Timer);
  Timer1.start();

  // Runs last, so whatever the session reports about the start-up file reaches handlers that are
  // already connected.
  FormCreate(commandLineFile, std::move(decodingFile));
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
  // Panel2 is placed by hand, not by a layout; FormResize centres it again on every resize.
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
  // Hidden at start; BrowseCommands is handed Panel1 and its controls.
  Panel1->hide();
}

void TForm18::buildStatusBar() {
  AdvOfficeStatusBar1 = new PanelStatusBar(this);
  AdvOfficeStatusBar1->setObjectName("AdvOfficeStatusBar1");
  // Panels are addressed by index 0 to 3: writeResolutionText uses 0, the zoom text goes to 1, the
  // pixel readout goes to 2, and 3 holds the fixed label.
  AdvOfficeStatusBar1->addPanel(190);
  AdvOfficeStatusBar1->addPanel(100);
  AdvOfficeStatusBar1->addPanel(305);
  AdvOfficeStatusBar1->addPanel(50, Qt::AlignCenter);
  AdvOfficeStatusBar1->setPanelText(3, QStringLiteral("vuemark"));
}

void TForm18::givePromptsTheirDialogs() {
  Prompts.ShowError = [this](const QString& title, const QString& text) { QMessageBox::warning(this, title, text); };
  Prompts.ShowMessage = [this](const QString& text) { QMessageBox::information(this, kViewerCaption, text); };
  Prompts.AskToSave = [this](const QString& fileName) {
    // An empty file name gets the question without a name in it.
    const QString text = fileName.isEmpty() ? QStringLiteral("图像已修改。是否保存更改？")
                                            : QStringLiteral("图像 \"%1\" 已修改。是否保存更改？").arg(fileName);
    switch (QMessageBox::question(this, kViewerCaption, text,
                                  QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save)) {
      case QMessageBox::Save: return UnsavedAnswer::Save;
      case QMessageBox::Discard: return UnsavedAnswer::Discard;
      default: return UnsavedAnswer::Cancel;
    }
  };
  // Gives the I/O layer the function that shows the parameters dialog on a given page, parented to
  // the widget that asks.
  vm::setParametersDialog(
      [](vm::TImageIO& io, vm::TPreviewParams page, QWidget* parent) { return vm::DoPreviews(io, page, parent); });
  Prompts.ExecuteOpenDialog = [this](TImageIO& io) { return vm::ExecuteOpenDialog(io, {}, this); };
  Prompts.ExecuteSaveDialog = [this](TImageIO& io, const QString& initialName) {
    TIEFileDialogOptions options;
    options.InitialFileName = initialName;
    options.OverwritePrompt = true;  // replacing a file is asked first
    return vm::ExecuteSaveDialog(io, options, this);
  };
}

void TForm18::buildCommands() {
  // Created first because BrowseCommands shares its UnsavedChanges, so both sets of commands
  // settle changes through one record.
  Files = new FileCommands(this, *Session, *ImageVect1, Prompts, *ImageInfo);
  Browse = new BrowseCommands(this, *Session, *ImageVect1, Prompts, Files->Unsaved(),
                              {Panel1, Label3, AdvShapeButton4, AdvShapeButton1});
  Screen = new ScreenModes(*this, *AdvToolBarPager1, *ImageVect1, *Session);
  Tools = new EditTools(this, *ImageVect1, Prompts,
                        {AdvGlowButton26, AdvGlowButton20, AdvGlowButton9, AdvGlowButton2, AdvGlowButton14,
                         AdvGlowButton15, AdvGlowButton18, AdvGlowButton16, AdvOfficeColorSelector1,
                         AdvOfficePenWidthSelector1});
  Transforms = new ImageTransforms(this, *ImageVect1, Prompts, {RadioButton1, ComboBox1});
  Size = new SizePage(this, *ImageVect1, Prompts, {Edit2, Edit3, RadioButton3, CheckBox1});
  Fonts = new FontControls(this, *ImageVect1,
                           {AdvOfficeFontSelector2, AdvOfficeFontSizeSelector1, AdvOfficeColorSelector2, agb_Bold,
                            agb_Italic, agb_Underline, agb_AlignLeft, agb_AlignCenter, agb_AlignRight});
  // The lambda reads CurrentFile at each use, so files opened later are seen.
  Desktop = new DesktopCommands(this, Prompts, ComboBox2, [this] { return CurrentFile; });
  ViewPage = new ViewCommands(*this, *ImageVect1, TrackBar1, agb_ColorManagement);

  // Edits that change the image's size rewrite the size texts.
  Tools->OnImageSizeChanged = [this] { writeSizeTexts(); };
  Transforms->OnImageSizeChanged = [this] { writeSizeTexts(); };
  // Size page edits rewrite only the resolution text, while tools and transforms rewrite both
  // texts.
  Size->OnImageSizeChanged = [this] { writeResolutionText(); };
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
  // The session asks for the view's background as an RGB value whenever it needs it.
  Session->ViewBackground = [this] { return std::optional<TRGB>(resolvedRGB(ImageVect1->Background())); };
  connect(Session, &BrowseSession::shown, this, [this](std::shared_ptr<Document> document, ShowOrigin origin) {
    // An exception from documentShown is shown as an error instead of escaping the signal.
    runGuarded([&] { documentShown(std::move(document), origin); });
  });
  connect(Session, &BrowseSession::failed, this, &TForm18::loadFailed);
  connect(Session, &BrowseSession::progress, this, &TForm18::ImageVect1Progress);
}

void TForm18::runGuarded(const std::function<void()>& command) {
  try {
    command();
  } catch (const std::exception& e) {
    Prompts.ShowError(kViewerCaption, QString::fromStdString(e.what()));
  }
}

// Turns a member command into a signal-ready callable; the form and the member pointer are
// captured by value, so the callable outlives this call.
template <class Command>
static auto guarded(TForm18* form, Command command) {
  return [form, command] { form->runGuarded([form, command] { (form->*command)(); }); };
}

void TForm18::onClicked(QAbstractButton* button, void (TForm18::*command)()) {
  connect(button, &QAbstractButton::clicked, this, guarded(this, command));
}

void TForm18::onKeys(const QKeySequence& keys, void (TForm18::*command)()) {
  // Each QShortcut is parented to the window and lives as long as it does.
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
  on(agb_ColorManagement, &TForm18::agb_ColorManagementClick);
  // guarded drops the value the signal carries, since the command takes no argument.
  connect(TrackBar1, &QSlider::valueChanged, this, guarded(this, &TForm18::TrackBar1Change));

  // Keyboard ways to the commands a mouse reaches on the ribbon.
  const auto key = [this](QKeySequence sequence, void (TForm18::*command)()) { onKeys(sequence, command); };
  key(QKeySequence::Open, &TForm18::AdvBadgeGlowButton1Click);
  key(QKeySequence::SaveAs, &TForm18::AdvBadgeGlowButton2Click);
  key(QKeySequence(Qt::ALT | Qt::Key_Return), &TForm18::AdvGlowButton22Click);
  connect(new QShortcut(QKeySequence(Qt::Key_F11), this), &QShortcut::activated, this,
          [this] { runGuarded([this] { Screen->toggleFullScreen(); }); });

  wireEditPages();
}

void TForm18::wireEditPages() {
  const auto on = [this](QAbstractButton* b, void (TForm18::*command)()) { onClicked(b, command); };
  on(AdvGlowButton26, &TForm18::AdvGlowButton26Click);
  on(AdvGlowButton20, &TForm18::AdvGlowButton20Click);
  on(AdvGlowButton16, &TForm18::AdvGlowButton16Click);
  on(AdvGlowButton18, &TForm18::AdvGlowButton18Click);
  on(AdvGlowButton9, &TForm18::AdvGlowButton9Click);
  on(AdvGlowButton2, &TForm18::AdvGlowButton2Click);
  on(AdvGlowButton14, &TForm18::AdvGlowButton14Click);
  on(AdvGlowButton15, &TForm18::AdvGlowButton15Click);
  on(AdvGlowButton17, &TForm18::AdvGlowButton17Click);
  on(AdvGlowButton23, &TForm18::AdvGlowButton23Click);
  on(AdvGlowButton3, &TForm18::AdvGlowButton3Click);
  on(AdvGlowButton13, &TForm18::AdvGlowButton13Click);
  on(AdvGlowButton1, &TForm18::AdvGlowButton1Click);
  on(AdvGlowButton19, &TForm18::AdvGlowButton19Click);
  connect(AdvOfficeColorSelector1, &ColorSelector::selectColor, this,
          [this](TColor c) { runGuarded([this, c] { AdvOfficeColorSelector1SelectColor(c); }); });
  connect(AdvOfficePenWidthSelector1, &PenWidthSelector::selectPenWidth, this,
          [this](int k) { runGuarded([this, k] { AdvOfficePenWidthSelector1Select(k); }); });
  // While a text is edited its editor takes these keys for itself.
  onKeys(QKeySequence(Qt::CTRL | Qt::Key_Z), &TForm18::AdvGlowButton17Click);
  onKeys(QKeySequence(Qt::CTRL | Qt::Key_Y), &TForm18::AdvGlowButton23Click);
  // Ctrl+Y and Ctrl+Shift+Z both redo.
  onKeys(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), &TForm18::AdvGlowButton23Click);

  // The font controls and the text being edited.
  const auto controlsChanged = [this] { runGuarded([this] { Fonts->Controls2Text(); }); };
  connect(AdvOfficeFontSelector2, &QComboBox::currentTextChanged, this, controlsChanged);
  connect(AdvOfficeFontSizeSelector1, &QComboBox::currentTextChanged, this, controlsChanged);
  for (GlowButton* b : {agb_Bold, agb_Italic, agb_Underline, agb_AlignLeft, agb_AlignCenter, agb_AlignRight})
    connect(b, &QAbstractButton::clicked, this, controlsChanged);
  connect(AdvOfficeColorSelector2, &ColorSelector::selectColor, this, controlsChanged);
  const auto textChanged = [this] { runGuarded([this] { Fonts->Text2Controls(); }); };
  ImageVect1->OnActivateTextEdit = [this](void*) { runGuarded([this] { Fonts->ImageVect1ActivateTextEdit(); }); };
  // Moving the caret or typing refreshes the controls to the format at the caret.
  ImageVect1->OnTextEditCursorMoved = [textChanged](void*) { textChanged(); };
  ImageVect1->OnTextKeyDown = [textChanged](void*, int&, Qt::KeyboardModifiers) { textChanged(); };

  // The size page; a page may also be opened from the keyboard, without a click on its tab.
  for (auto signal : {&Ribbon::tabClicked, &Ribbon::activePageChanged})
    connect(AdvToolBarPager1, signal, this,
            [this](int page) { runGuarded([this, page] { AdvToolBarPager1TabClick(page); }); });
  connect(Edit2, &QLineEdit::textChanged, this, [this] { runGuarded([this] { Size->widthChanged(); }); });
  connect(Edit3, &QLineEdit::textChanged, this, [this] { runGuarded([this] { Size->heightChanged(); }); });
}

void TForm18::FormCreate(const QString& commandLineFile, std::future<DecodeResult> decodingFile) {
  setAcceptDrops(true);
  CurrentFile = commandLineFile;
  // With no command-line file nothing is opened, and the window starts empty.
  if (!CurrentFile.isEmpty()) Session->open(CurrentFile, ShowOrigin::StartUp, std::move(decodingFile));
}

void TForm18::resizeEvent(QResizeEvent* event) {
  FramelessWindow::resizeEvent(event);
  FormResize();
}

void TForm18::FormResize() {
  // Centres Panel2 across the window width with nearbyint, which rounds a half to even under the
  // default rounding mode: width 987 and panel 152 give 417.5, placed at 418.
  Panel2->move(static_cast<int>(std::nearbyint((width() - Panel2->width()) / 2.0)), 0);
}

void TForm18::showEvent(QShowEvent* event) {
  FramelessWindow::showEvent(event);
  applyMaximumSize();
  // showEvent runs on every show, so UniqueConnection keeps a single screenChanged connection.
  connect(windowHandle(), &QWindow::screenChanged, this, &TForm18::followScreen, Qt::UniqueConnection);
}

// Each screen may have a profile of its own, and a size of its own.
void TForm18::followScreen() {
  ViewPage->applyDisplayColor();
  applyMaximumSize();
}

// The window may grow to the size of its screen and no more.
void TForm18::applyMaximumSize() {
  if (QScreen* screen = this->screen()) {
    // The limit is the screen's size plus the frame's extra size: a 1920×1080 screen with an 8×31
    // frame gives 1928×1111.
    const QSize frame = frameGeometry().size() - geometry().size();
    setMaximumSize(screen->geometry().size() + frame);
  }
}

// Closing asks about every image with changes not saved; cancelling keeps the window.
void TForm18::closeEvent(QCloseEvent* event) {
  bool settled = false;
  // settled stays false when settleAll throws, so an error also keeps the window open.
  runGuarded([&] { settled = Files->Unsaved().settleAll(); });
  if (!settled) {
    event->ignore();
    return;
  }
  // The slideshow is stopped only once closing is certain.
  Screen->stopSlideshow();
  FramelessWindow::closeEvent(event);
}

void TForm18::dragEnterEvent(QDragEnterEvent* event) {
  // Only drags carrying URLs are accepted; other drags are not taken.
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TForm18::dropEvent(QDropEvent* event) {
  QStringList paths;
  for (const QUrl& url : event->mimeData()->urls())
    if (url.isLocalFile()) paths << url.toLocalFile();
  event->acceptProposedAction();
  runGuarded([&] { TFfile(paths); });
}

// Gives memory the program freed back to the system, as the window's timer always has.
void TForm18::Timer1Timer() { malloc_trim(0); }

void TForm18::ImageVect1Progress(int per) {
  AdvProgressBar1->setValue(per);
  // The bar hides at 100 and shows again for any lower value.
  AdvProgressBar1->setVisible(per < 100);
}

void TForm18::ImageVect1ViewChange() {
  AdvOfficeStatusBar1->setPanelText(1, zoomText(ImageVect1->IsEmpty2(), ImageVect1->ZoomX()));
}

void TForm18::ImageVect1MouseMove(int x, int y) {
  TIEBitmap* bitmap = ImageVect1->IEBitmap();
  // An empty bitmap has no pixel to read, so the readout keeps its last text.
  if (bitmap->IsEmpty()) return;
  // Screen positions are mapped into the bitmap and clamped to its edges, so a pointer beyond the
  // image reads the nearest edge pixel: a mapped x of -5 reads column 0, and 700 on a 640-wide
  // bitmap reads column 639.
  const int bx = std::min(std::max(0, ImageVect1->XScr2Bmp(x)), bitmap->Width() - 1);
  const int by = std::min(std::max(0, ImageVect1->YScr2Bmp(y)), bitmap->Height() - 1);
  AdvOfficeStatusBar1->setPanelText(2, pixelReadoutText(bitmap->GetPixels(bx, by)));
}

QString TForm18::statusText(int panel) const { return AdvOfficeStatusBar1->panelText(panel); }

QString TForm18::caption() const { return AdvToolBarPager1->caption(); }

void TForm18::setCaption(const QString& caption) { AdvToolBarPager1->setCaption(caption); }

void TForm18::setSlideshowDelay(int ms) { Screen->setSlideshowDelay(ms); }

bool TForm18::slideshowRunning() const { return Screen->slideshowRunning(); }

}  // namespace vm
