/*
 * Builds the caption bar: a quick-access area at the left, a title label placed by hand over the
 * middle, and minimise, maximise and close buttons at the right. Left presses and double-clicks on
 * the bar go to a FramelessWindow ancestor for moving and maximising; on any other window they
 * fall through to QWidget. layoutTitle runs again on caption, font and size changes.
 * syncMaximizeButton keeps the maximise button's icon and name in step with the window, through a
 * filter installed on the window when the bar is shown.
 */
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

#include "platform/ribbon/frameless_window.h"
#include "platform/ribbon/icons.h"
#include "platform/ribbon/ribbon.h"
#include "platform/ribbon/ribbon_style.h"

namespace vm {

namespace {

// Width of each window button; the height is the caption height, so the three buttons take 132 px
// at the right.
constexpr int kWindowButtonWidth = 44;

// Makes a flat, non-focusable window button that fills the caption's height; the caller sets its
// accessible name and tooltip through nameWindowButton.
QToolButton* windowButton(const QString& objectName, const QString& iconName, QWidget* parent) {
  auto* b = new QToolButton(parent);
  b->setObjectName(objectName);
  b->setAutoRaise(true);
  b->setFocusPolicy(Qt::NoFocus);
  b->setIcon(programIcon(iconName));
  b->setIconSize(QSize(16, 16));
  b->setFixedSize(kWindowButtonWidth, ribbon_style::kCaptionHeight);
  return b;
}

void nameWindowButton(QToolButton* b, const QString& name) {
  b->setAccessibleName(name);
  b->setToolTip(name);
}

// The icon, drawn white while the pointer is over the button (the close button turns red).
QIcon withWhiteHoverIcon(const QIcon& icon, QSize size) {
  // The Normal-mode pixmaps stay those of icon. Only Active-mode pixmaps, at 1x and 2x device
  // pixel ratio, are added, so the white version appears when the style asks for the Active icon.
  QIcon result = icon;
  for (const qreal ratio : {1.0, 2.0}) {
    QPixmap pixmap = icon.pixmap(size, ratio);
    QPainter painter(&pixmap);
    // SourceIn keeps each pixel's alpha and replaces its colour, so the glyph's shape turns white
    // while transparent pixels stay transparent.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    painter.end();
    result.addPixmap(pixmap, QIcon::Active);
  }
  return result;
}

}  // namespace

CaptionBar::CaptionBar(QWidget* parent) : QWidget(parent) {
  setObjectName("captionBar");
  setFixedHeight(ribbon_style::kCaptionHeight);
  setAttribute(Qt::WA_StyledBackground);
  // The selectors style the children by object name; %1 and %2 take the chrome background and text
  // colours from ribbon_style.
  setStyleSheet(QString("vm--CaptionBar { background: %1; }"
                        "QToolButton { border: none; background: transparent; }"
                        "QToolButton:hover { background: #e2e6eb; }"
                        "QToolButton:pressed { background: #d3d9e0; }"
                        "QToolButton#closeButton:hover { background: #d9483b; }"
                        "QToolButton#closeButton:pressed { background: #b83a2f; }"
                        "QLabel#captionTitle { color: %2; }")
                    .arg(ribbon_style::kChromeBackground.name(), ribbon_style::kText.name()));

  fQuickAccess = new QWidget(this);
  fQuickAccess->setObjectName("quickAccessBar");
  auto* quickLayout = new QHBoxLayout(fQuickAccess);
  quickLayout->setContentsMargins(6, 0, 0, 0);
  quickLayout->setSpacing(2);

  fTitle = new QLabel(this);
  fTitle->setObjectName("captionTitle");
  fTitle->setAlignment(Qt::AlignCenter);
  // The title lies over the bar's middle; letting mouse events pass through means a press on the
  // title reaches the bar and starts a move.
  fTitle->setAttribute(Qt::WA_TransparentForMouseEvents);

  fMinimize = windowButton("minimizeButton", "window-minimize", this);
  nameWindowButton(fMinimize, QStringLiteral("最小化"));
  fMaximize = windowButton("maximizeButton", "window-maximize", this);
  fClose = windowButton("closeButton", "window-close", this);
  // The close icon is replaced with one that turns white on hover, because the style sheet gives
  // this button a red hover background.
  fClose->setIcon(withWhiteHoverIcon(programIcon("window-close"), fClose->iconSize()));
  nameWindowButton(fClose, QStringLiteral("关闭"));
  // Sets the maximise button's icon and name at construction; showEvent repeats this once the bar
  // sits in its final window.
  syncMaximizeButton();

  connect(fMinimize, &QToolButton::clicked, this, [this] { window()->showMinimized(); });
  connect(fMaximize, &QToolButton::clicked, this, [this] {
    // A FramelessWindow does its own toggling; any other window is toggled through the plain
    // QWidget calls.
    if (auto* w = qobject_cast<FramelessWindow*>(window()))
      w->toggleMaximized();
    else
      window()->isMaximized() ? window()->showNormal() : window()->showMaximized();
  });
  connect(fClose, &QToolButton::clicked, this, [this] { window()->close(); });

  // The title is not in this layout: layoutTitle places it over the stretch, centred on the whole
  // bar rather than on the gap between the sides.
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(fQuickAccess);
  layout->addStretch(1);
  layout->addWidget(fMinimize);
  layout->addWidget(fMaximize);
  layout->addWidget(fClose);
}

void CaptionBar::setCaption(const QString& text) {
  fCaptionText = text;
  // The full text is stored, and layoutTitle derives the shown, elided text from it.
  layoutTitle();
}

QString CaptionBar::caption() const { return fCaptionText; }

void CaptionBar::mousePressEvent(QMouseEvent* event) {
  // Only a left press on a FramelessWindow starts a move; the event is then consumed and does not
  // reach QWidget's default handling.
  if (event->button() == Qt::LeftButton) {
    if (auto* w = qobject_cast<FramelessWindow*>(window())) {
      w->startMove(event->globalPosition().toPoint());
      return;
    }
  }
  QWidget::mousePressEvent(event);
}

void CaptionBar::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    if (auto* w = qobject_cast<FramelessWindow*>(window())) {
      w->toggleMaximized();
      return;
    }
  }
  QWidget::mouseDoubleClickEvent(event);
}

void CaptionBar::changeEvent(QEvent* event) {
  // Elision depends on the font's metrics, so a font change elides the title again.
  if (event->type() == QEvent::FontChange) layoutTitle();
  QWidget::changeEvent(event);
}

void CaptionBar::showEvent(QShowEvent* event) {
  // The window's maximised state is watched on the window itself: only it receives the
  // state-change events.
  window()->installEventFilter(this);
  syncMaximizeButton();
  QWidget::showEvent(event);
}

void CaptionBar::resizeEvent(QResizeEvent* event) {
  // A resize changes both the free room and the centre, so the title is placed again.
  layoutTitle();
  QWidget::resizeEvent(event);
}

bool CaptionBar::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window() && event->type() == QEvent::WindowStateChange) syncMaximizeButton();
  // The filter only observes: the event always continues on to the window.
  return QWidget::eventFilter(watched, event);
}

void CaptionBar::syncMaximizeButton() {
  const bool maximized = window()->isMaximized();
  fMaximize->setIcon(programIcon(maximized ? "window-restore" : "window-maximize"));
  nameWindowButton(fMaximize, maximized ? QStringLiteral("向下还原") : QStringLiteral("最大化"));
}

// The title is centred on the whole bar, elided to the room the side areas leave free.
void CaptionBar::layoutTitle() {
  // The side areas come from layout geometry: leftUsed ends at the quick-access bar's right edge,
  // and rightUsed spans from the minimise button to the bar's right edge.
  const int leftUsed = fQuickAccess->geometry().right() + 1;
  const int rightUsed = width() - fMinimize->geometry().left();
  // The larger side plus an 8 px gap is reserved on both sides, which keeps the title centred on
  // the whole bar. For example, width 800, quick-access ending at 99 and minimise at 668 give
  // leftUsed 100, rightUsed 132, side 140, room 520, and a title at x 140.
  const int side = std::max(leftUsed, rightUsed) + 8;
  // A bar narrower than twice side gets room 0, which leaves no width for the title text.
  const int room = std::max(0, width() - 2 * side);
  fTitle->setText(fTitle->fontMetrics().elidedText(fCaptionText, Qt::ElideRight, room));
  // The accessible name keeps the full caption even while the shown text is elided.
  fTitle->setAccessibleName(fCaptionText);
  fTitle->setGeometry(side, 0, room, height());
}

}  // namespace vm
