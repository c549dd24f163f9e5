/*
 * Builds and runs the image properties dialog. The constructor places its controls at fixed
 * positions in a fixed-size white window; showFor copies the bitmap into the preview, rebuilds the
 * text from the file's size on disk, the parameters and the bitmap's colour profile, then blocks
 * in exec until it closes. An event filter put on every child window sees key presses first, so
 * Esc closes the dialog from any control, and each showing moves focus to the close button.
 */
#include "app/image_info.h"

#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/property_text.h"
#include "image/color_management.h"
#include "io/messages.h"

namespace vm {
namespace {

// The window's typeface at a character height in pixels. Where the classic Song face is not
// installed the CJK sans face of the system stands in.
QFont songTypeface(int pixelHeight) {
  QFont font;
  // Qt tries the families in this order: the Chinese name of the Song face, then its Latin name,
  // then the sans face.
  font.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("WenQuanYi Micro Hei")});
  font.setPixelSize(pixelHeight);
  return font;
}

}  // namespace

TImageInfo::TImageInfo(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("图像属性"));
  // The size is fixed because the group box, button and preview are placed with absolute geometry,
  // not with a layout.
  setFixedSize(485, 333);
  setModal(true);
  setFont(songTypeface(16));
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);
  setAutoFillBackground(true);

  GroupBox1 = new QGroupBox(QStringLiteral("图像信息"), this);
  GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
  GroupBox1->setGeometry(8, 8, 321, 317);
  Memo1 = new QPlainTextEdit(GroupBox1);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setReadOnly(true);
  // Read-only text can still be walked with the keyboard, so a screen reader follows it.
  Memo1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  Memo1->setFont(songTypeface(14));
  // The text box takes the group box title as its accessible name, so a screen reader announces
  // what the text is about.
  Memo1->setAccessibleName(GroupBox1->title());
  auto* groupLayout = new QVBoxLayout(GroupBox1);
  groupLayout->setContentsMargins(10, 10, 10, 10);
  groupLayout->addWidget(Memo1);

  Button1 = new QPushButton(QStringLiteral("关 闭"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setGeometry(362, 24, 90, 30);
  Button1->setDefault(true);
  // The button is the dialog's default, and clicking it closes the dialog, the same result as Esc
  // and the close box.
  connect(Button1, &QPushButton::clicked, this, &QDialog::close);

  ImageView1 = new TImageView(this);
  ImageView1->setObjectName(QStringLiteral("ImageView1"));
  ImageView1->setGeometry(342, 224, 129, 101);
  ImageView1->SetBackground(clBtnFace);
  ImageView1->SetAutoShrink(true);
  ImageView1->MouseWheelParams.Action = iemwZoom;
  // The preview's accessible name comes from the message table in Chinese, not from a literal
  // string.
  ImageView1->setAccessibleName(QString::fromStdString(IEMessage(IEMSG_PREVIEW, msChinese)));

  // Tab moves from the button to the text and then to the preview.
  setTabOrder(Button1, Memo1);
  setTabOrder(Memo1, ImageView1);
  // findChildren searches recursively, so the text box inside the group box is included; only
  // widgets that exist at this point get the filter.
  for (QWidget* control : findChildren<QWidget*>()) control->installEventFilter(this);
}

void TImageInfo::ShowPropertyIOParams(const QString& currentFile, const TIOParams& params, const QString& colorProfile) {
  const QFileInfo file(currentFile);
  // A path that is not a regular file, such as a missing file or a folder, gets size 0.
  const uint64_t size = file.isFile() ? uint64_t(file.size()) : 0;
  Memo1->setPlainText(propertyText(currentFile, size, params, colorProfile));
}

void TImageInfo::showFor(const TIEBitmap& bitmap, const QString& currentFile, const TIOParams& params) {
  showBitmap(bitmap);
  ShowPropertyIOParams(currentFile, params, QString::fromStdString(ColorProfileDescription(bitmap)));
  // exec blocks until the dialog closes; the text and preview stay as they are until the next
  // showFor.
  exec();
}

void TImageInfo::showBitmap(const TIEBitmap& bitmap) {
  ImageView1->IEBitmap()->Assign(bitmap);
  // A new image: a zoom the wheel chose for the previous one no longer holds, the copy shrinks
  // to fit again.
  ImageView1->ImageChange(0);
  ImageView1->SetUpdateReason(ieurIO);
  ImageView1->Update();
}

void TImageInfo::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  Button1->setFocus();
}

bool TImageInfo::eventFilter(QObject* watched, QEvent* event) {
  // Returning true consumes the key press, so the focused control never receives Esc; every other
  // event goes on to QDialog.
  if (event->type() == QEvent::KeyPress && FormKeyDown(static_cast<QKeyEvent*>(event)->key())) return true;
  return QDialog::eventFilter(watched, event);
}

bool TImageInfo::FormKeyDown(int key) {
  if (key != Qt::Key_Escape) return false;
  close();
  return true;
}

}  // namespace vm
