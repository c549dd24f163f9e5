// The properties window on the offscreen platform: its controls, the memo's text and lines for
// a real file read through the engine, the shrunken preview, closing by key and button, and
// what assistive tools read.
#include "app/image_info.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QFontInfo>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <filesystem>
#include <functional>

#include "app/property_text.h"
#include "image/system_colors.h"
#include "qstring_printer.h"
#include "support/color_test_support.h"
#include "support/test_support.h"
#include "view/display_color.h"
#include "view/qt_app.h"

namespace vm {
namespace {

// The value is TColor, whose byte order differs from QColor; the preview test below shows it on
// screen as QColor(255, 0, 0).
constexpr TColor kRed = 0x0000FF;  // red in the low byte

// Every pixel gets the given colour, with 255 passed as the alpha argument.
TIEBitmap solidBitmap(int width, int height, TColor colour) {
  TIEBitmap bitmap;
  bitmap.Allocate(width, height, colour, 255);
  return bitmap;
}

// Each test gets a fresh window and scratch directory, and the shared Qt application.
class ImageInfoTest : public ::testing::Test {
 protected:
  // Shows the window modally for the bitmap and runs `whileOpen` once it is up; returns when
  // the window is closed (the test fails when `whileOpen` leaves it open).
  void showAndThen(const TIEBitmap& bitmap, const QString& file, const TIOParams& params,
                   const std::function<void()>& whileOpen) {
    // This flag proves the callback ran at all, because a window that never opened would otherwise
    // pass silently.
    bool ran = false;
    // The zero-delay timer is queued before the modal call starts, so it fires inside that call's
    // event loop while the window is up. Using info as the context object drops the callback if
    // the window is destroyed first.
    QTimer::singleShot(0, &info, [&] {
      ran = true;
      EXPECT_TRUE(info.isVisible());
      whileOpen();
      if (info.isVisible()) {
        ADD_FAILURE() << "the window is still open";
        info.hide();
      }
    });
    // This returns only when the window is closed, so the checks that follow see the state after
    // closing.
    info.showFor(bitmap, file, params);
    EXPECT_TRUE(ran);
    EXPECT_FALSE(info.isVisible());
  }

  // Members are built in declaration order, so this must stay above info.
  QApplication& app = test::qtApp();  // made before the window
  TImageInfo info;
  test::ScratchDir dir;
};

// The window is only shown near the end, for the geometry checks that need a laid-out window.
TEST_F(ImageInfoTest, ControlsAreThoseOfTheWindow) {
  EXPECT_EQ(info.windowTitle(), QStringLiteral("图像属性"));
  EXPECT_EQ(info.size(), QSize(485, 333));
  EXPECT_TRUE(info.isModal());
  EXPECT_EQ(info.palette().color(QPalette::Window), QColor(Qt::white));
  EXPECT_EQ(info.findChild<QGroupBox*>(QStringLiteral("GroupBox1")), info.GroupBox1);
  EXPECT_EQ(info.GroupBox1->title(), QStringLiteral("图像信息"));
  EXPECT_EQ(info.GroupBox1->size(), QSize(321, 317));
  EXPECT_EQ(info.findChild<QPlainTextEdit*>(QStringLiteral("Memo1")), info.Memo1);
  EXPECT_TRUE(info.Memo1->isReadOnly());
  EXPECT_EQ(info.Memo1->font().pixelSize(), 14);
  // This checks the family the font asks for, while the next check accepts whichever face the
  // system actually resolved.
  EXPECT_EQ(info.Memo1->font().families().value(0), QStringLiteral("宋体"));
  // Without the Song face a CJK face of the system stands in.
  EXPECT_TRUE(QStringList({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("WenQuanYi Micro Hei")})
                  .contains(QFontInfo(info.Memo1->font()).family()))
      << QFontInfo(info.Memo1->font()).family().toStdString();
  EXPECT_EQ(info.font().pixelSize(), 16);
  EXPECT_EQ(info.findChild<QPushButton*>(QStringLiteral("Button1")), info.Button1);
  EXPECT_EQ(info.Button1->text(), QStringLiteral("关 闭"));
  EXPECT_EQ(info.findChild<TImageView*>(QStringLiteral("ImageView1")), info.ImageView1);
  EXPECT_EQ(info.ImageView1->size(), QSize(129, 101));
  EXPECT_TRUE(info.ImageView1->AutoShrink());
  EXPECT_EQ(info.ImageView1->Background(), clBtnFace);
  EXPECT_EQ(info.ImageView1->MouseWheelParams.Action, iemwZoom);

  info.show();
  // Processing events lets the layout settle before geometry is read.
  QApplication::processEvents();
  // The group's contents are what its frame and title leave free.
  EXPECT_EQ(info.Memo1->geometry(), info.GroupBox1->contentsRect().adjusted(10, 10, -10, -10));
  // Each control lies wholly inside the window, and the group overlaps neither the button nor the
  // preview.
  for (QWidget* control : {static_cast<QWidget*>(info.GroupBox1), static_cast<QWidget*>(info.Button1),
                           static_cast<QWidget*>(info.ImageView1)})
    EXPECT_TRUE(info.rect().contains(control->geometry())) << control->objectName().toStdString();
  EXPECT_FALSE(info.GroupBox1->geometry().intersects(info.Button1->geometry()));
  EXPECT_FALSE(info.GroupBox1->geometry().intersects(info.ImageView1->geometry()));
  info.hide();
}

TEST_F(ImageInfoTest, MemoShowsTheTextOfAFileReadThroughTheEngine) {
  // A bilevel image without resolution information.
  const auto path = dir / "mark.pbm";
  // ImageMagick writes a 33x10 PBM and drops any density, so the resolution shown is not read from
  // the file.
  ASSERT_EQ(test::run({"/usr/bin/convert", "-size", "33x10", "xc:white", "+set", "density",
                       "pbm:" + path.string()})
                .exitCode,
            0);
  TIEBitmap bitmap;
  TImageIO io(&bitmap);
  ASSERT_TRUE(io.LoadFromFileAuto(path));
  const QString file = QString::fromStdString(path.string());
  const auto fileSize = std::filesystem::file_size(path);

  info.ShowPropertyIOParams(file, io.Params());

  const QString text = info.Memo1->toPlainText();
  // The property text breaks lines with CRLF, while the plain-text edit holds them as LF, so the
  // expected text is normalised first.
  EXPECT_EQ(text, propertyText(file, fileSize, io.Params()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  // A size under 1024 is shown in bytes rather than Kb, which the expected line below relies on.
  ASSERT_LT(fileSize, 1024u);
  const QString expectedSize = QString::number(fileSize) + QStringLiteral(" bytes");
  // The memory figure is 80 bytes: ten rows of eight bytes each, since one-bit rows are padded.
  // With no density in the file, the resolution is 300 x 300, the same figure the default
  // parameters give.
  const QStringList expected = {QStringLiteral("文件名: mark.pbm"),
                                QStringLiteral("文件大小: ") + expectedSize + QStringLiteral("   内存: 80 bytes"),
                                QStringLiteral("图像尺寸: 33 x 10 pixel"),
                                QStringLiteral("分辨率: 300 x 300 dpi"),
                                QStringLiteral("图像颜色: 2 颜色 (1 位)")};
  // Each line is followed by an empty one.
  const QTextDocument* document = info.Memo1->document();
  for (int i = 0; i < expected.size(); ++i) {
    // Block 2i holds the i-th line, and block 2i+1 holds the empty line after it.
    EXPECT_EQ(document->findBlockByNumber(2 * i).text(), expected[i]);
    EXPECT_EQ(document->findBlockByNumber(2 * i + 1).text(), QString()) << i;
  }
  // Block 10 is the sixth line, the image type, which the loop above does not cover.
  EXPECT_EQ(document->findBlockByNumber(10).text(), QStringLiteral("图像类型: Portable Pixmap, Graymap, Bitmap (PXM)"));
  EXPECT_EQ(document->findBlockByNumber(11).text(), QString());
}

// The description of the image's profile is a line of the memo, and the preview shows the image
// converted for the display, as the main view does.
TEST_F(ImageInfoTest, AProfiledImageShowsItsProfileAndAConvertedPreview) {
  TIEBitmap bitmap;
  bitmap.Assign(test::noiseBitmap(60, 40, ie24RGB, 3));
  bitmap.ColorProfile().LoadFromBuffer(test::wideRGBProfile());
  const QString description = QString::fromStdString(ColorProfileDescription(bitmap));
  ASSERT_FALSE(description.isEmpty());
  // The test stops early if the image gets no display transform, since the preview check would
  // then be meaningless.
  const std::shared_ptr<const DisplayTransform> transform = displayTransformFor(bitmap);
  ASSERT_NE(transform, nullptr);
  showAndThen(bitmap, {}, TIOParams(), [&] {
    // The profile line follows the colours line, so it takes block 10, where the type line sits
    // for an image without a profile.
    EXPECT_EQ(info.Memo1->document()->findBlockByNumber(10).text(), QStringLiteral("色彩配置: ") + description);
    // The check compares pointers, so the preview must use the very object displayTransformFor
    // returned, not an equal one.
    EXPECT_EQ(info.ImageView1->DisplayTransformInUse(), transform.get());
    info.close();
  });
}

TEST_F(ImageInfoTest, SizeComesFromTheDiskAndIsZeroWithoutAFile) {
  const auto path = dir / "big.raw";
  // The file holds 5000 bytes; 5000 / 1024 = 4.88, truncated to 4 Kb.
  test::writeFile(path, std::string(5000, 'x'));
  TIOParams params;
  info.ShowPropertyIOParams(QString::fromStdString(path.string()), params);
  EXPECT_TRUE(info.Memo1->toPlainText().contains(QStringLiteral("文件大小: 4 Kb   ")));
  // An empty path, a file that does not exist and a directory all give a size of zero.
  for (const QString& missing : {QString(), QString::fromStdString((dir / "gone.png").string()),
                                 QString::fromStdString(dir.path().string())}) {
    info.ShowPropertyIOParams(missing, params);
    EXPECT_TRUE(info.Memo1->toPlainText().contains(QStringLiteral("文件大小: 0 bytes   "))) << missing.toStdString();
  }
}

TEST_F(ImageInfoTest, PreviewShowsTheBitmapShrunkIntoTheSmallView) {
  // A 600x400 image goes into a 129x101 view. Its 1.5 aspect ratio is wider than the view's, so
  // the width limits the fit and the height is left with a margin.
  showAndThen(solidBitmap(600, 400, kRed), {}, TIOParams(), [&] {
    TImageView& view = *info.ImageView1;
    EXPECT_EQ(view.Bitmap().Width(), 600);
    EXPECT_EQ(view.Bitmap().Height(), 400);
    EXPECT_LT(view.Zoom(), 100);
    EXPECT_LE(view.ExtentX(), view.ClientWidth());
    EXPECT_LE(view.ExtentY(), view.ClientHeight());
    // This allows two pixels of slack below the client width.
    EXPECT_GE(view.ExtentX(), view.ClientWidth() - 2) << "the image fills the view's width";
    const QImage shot = view.grab().toImage();
    EXPECT_EQ(shot.pixelColor(shot.width() / 2, shot.height() / 2), QColor(255, 0, 0));
    // Escape pressed in the memo closes the window, which showAndThen requires.
    QTest::keyClick(info.Memo1, Qt::Key_Escape);
  });
}

TEST_F(ImageInfoTest, EachOpeningShrinksTheNewImageAgainAfterAWheelZoom) {
  showAndThen(solidBitmap(600, 400, kRed), {}, TIOParams(), [&] {
    const double fitted = info.ImageView1->Zoom();
    const QPointF centre(64, 50);
    // A delta of 120 is one wheel notch. The view's wheel action is zoom, as the controls test
    // checks.
    QWheelEvent wheel(centre, info.ImageView1->mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(info.ImageView1, &wheel);
    EXPECT_NE(info.ImageView1->Zoom(), fitted) << "the wheel zooms the preview";
    info.close();
  });
  // A portrait image on the second opening must be fitted afresh rather than keep the wheel zoom
  // from the first.
  showAndThen(solidBitmap(300, 600, kRed), {}, TIOParams(), [&] {
    EXPECT_LT(info.ImageView1->Zoom(), 100);
    EXPECT_EQ(info.ImageView1->Zoom(), info.ImageView1->GetIdealZoom());
    info.close();
  });
}

TEST_F(ImageInfoTest, EscFromAnyControlAndTheButtonClose) {
  const TIEBitmap bitmap = solidBitmap(20, 20, clBlack);
  // Each target is tried in its own opening, including the window itself.
  for (QWidget* target : {static_cast<QWidget*>(info.Memo1), static_cast<QWidget*>(info.ImageView1),
                          static_cast<QWidget*>(info.Button1), static_cast<QWidget*>(&info)})
    showAndThen(bitmap, {}, TIOParams(), [&] { QTest::keyClick(target, Qt::Key_Escape); });
  // A mouse click, Space and Return on the button each close the window.
  showAndThen(bitmap, {}, TIOParams(), [&] { QTest::mouseClick(info.Button1, Qt::LeftButton); });
  showAndThen(bitmap, {}, TIOParams(), [&] { QTest::keyClick(info.Button1, Qt::Key_Space); });
  showAndThen(bitmap, {}, TIOParams(), [&] {
    QWidget* focus = QApplication::focusWidget();
    // Earlier openings ended with focus on other controls, so this checks that focus is reset on
    // every opening.
    ASSERT_EQ(focus, info.Button1) << "every opening starts on the button, not "
                                   << (focus ? focus->objectName().toStdString() : "none");
    QTest::keyClick(focus, Qt::Key_Return);
  });
  // The default button also takes Enter from the read-only text.
  showAndThen(bitmap, {}, TIOParams(), [&] { QTest::keyClick(info.Memo1, Qt::Key_Return); });
}

TEST_F(ImageInfoTest, OpensCentredOnItsParent) {
  QWidget mainWindow;
  mainWindow.setGeometry(50, 40, 640, 480);  // within the offscreen screen, which clamps windows
  mainWindow.show();
  TImageInfo child(&mainWindow);
  bool checked = false;
  // The check runs inside the modal loop, once the window is placed.
  QTimer::singleShot(0, &child, [&] {
    const QPoint offset = child.frameGeometry().center() - mainWindow.frameGeometry().center();
    // Up to two pixels of Manhattan distance are allowed for halving odd sizes.
    EXPECT_LE(offset.manhattanLength(), 2) << offset.x() << ", " << offset.y();
    checked = true;
    child.close();
  });
  child.showFor(solidBitmap(8, 8, clBlack), {}, TIOParams());
  EXPECT_TRUE(checked);
}

TEST_F(ImageInfoTest, AssistiveToolsReadTheTextAndNameEveryControl) {
  // With no file and default parameters, the text still starts with the file-name label.
  info.ShowPropertyIOParams({}, TIOParams());
  QAccessibleInterface* memo = QAccessible::queryAccessibleInterface(info.Memo1);
  ASSERT_NE(memo, nullptr);
  // The memo's accessible name is the group's title.
  EXPECT_EQ(memo->text(QAccessible::Name), QStringLiteral("图像信息"));
  EXPECT_TRUE(memo->state().readOnly);
  ASSERT_NE(memo->textInterface(), nullptr);
  const QAccessibleTextInterface* text = memo->textInterface();
  EXPECT_TRUE(text->text(0, text->characterCount()).startsWith(QStringLiteral("文件名: ")));

  QAccessibleInterface* button = QAccessible::queryAccessibleInterface(info.Button1);
  EXPECT_EQ(button->text(QAccessible::Name), QStringLiteral("关 闭"));
  EXPECT_EQ(button->role(), QAccessible::Button);
  EXPECT_TRUE(info.Button1->isDefault());
  // The button must be reachable with Tab, not just by the mouse.
  EXPECT_TRUE(info.Button1->focusPolicy() & Qt::TabFocus);

  EXPECT_EQ(QAccessible::queryAccessibleInterface(info.ImageView1)->text(QAccessible::Name), QStringLiteral("预览"));
  EXPECT_EQ(QAccessible::queryAccessibleInterface(info.GroupBox1)->text(QAccessible::Name), QStringLiteral("图像信息"));
}

}  // namespace
}  // namespace vm
