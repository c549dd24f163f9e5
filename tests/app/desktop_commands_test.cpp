// The desktop commands of the main window: which file and placement reach the desktop, the
// messages the user sees, and (through this platform's integration in a desktop of the
// test's own) the files the commands leave.
#include <QComboBox>
#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>

#include "app/desktop_commands.h"
#include "app/form18.h"
#include "platform/desktop/desktop_sandbox.h"
#include "platform/desktop/shell_integration.h"
#include "platform/ribbon/ribbon_buttons.h"
#include "support/test_support.h"
#include "../view/qt_app.h"

namespace vm {
namespace {

// Records what the commands ask of the desktop; fails when told to.
struct RecordingDesktop {
  QStringList calls;
  // When set, every request throws instead of being recorded.
  bool refuse = false;
};

// A ShellIntegration that writes each request into a RecordingDesktop. The wallpaper request
// carries the file and the style's integer value, which is what the wallpaper tests compare.
class RecordingIntegration : public ShellIntegration {
 public:
  explicit RecordingIntegration(RecordingDesktop& desktop) : desktop_(desktop) {}
  void setWallpaper(const QString& file, TWallpaperStyle style) override {
    record(QStringLiteral("wallpaper %1 %2").arg(file).arg(int(style)));
  }
  void registerDefaultViewer() override { record("default viewer"); }
  void registerContextMenu() override { record("context menu"); }

 private:
  void record(const QString& call) {
    // The exception's text is what RefusalIsShownInsteadOfSuccess expects among the errors, so the
    // commands must pass the message on to the user unchanged.
    if (desktop_.refuse) throw std::runtime_error("拒绝访问");
    desktop_.calls << call;
  }
  RecordingDesktop& desktop_;
};

class DesktopCommandsTest : public ::testing::Test {
 protected:
  // The prompts are replaced by lambdas that collect the texts, so no dialog opens and the tests
  // can compare what the user would have seen. The picture is created empty: it exists on disk,
  // which the wallpaper command checks, though it holds no image.
  void SetUp() override {
    form.Prompts.ShowError = [this](const QString&, const QString& text) { errors << text; };
    form.Prompts.ShowMessage = [this](const QString& text) { messages << text; };
    test::writeFile(picture, "");
  }
  QString wallpaperCall(int style) const { return QStringLiteral("wallpaper %1 %2").arg(form.CurrentFile).arg(style); }

  // Members are built in the order declared: the application before the window, and `dir` before
  // `picture`, which is a path inside it.
  QApplication& app = test::qtApp();  // before the window
  TForm18 form;
  test::ScratchDir dir;
  std::filesystem::path picture = dir / "风景 1.png";
  RecordingDesktop desktop;
  QStringList errors, messages;
};

class RecordedDesktopCommandsTest : public DesktopCommandsTest {
 protected:
  void SetUp() override {
    DesktopCommandsTest::SetUp();
    // Every command then gets a recorder bound to this fixture's `desktop`, so no request reaches
    // the real desktop.
    form.Desktop->OpenShellIntegration = [this] { return std::make_unique<RecordingIntegration>(desktop); };
  }
};

TEST_F(RecordedDesktopCommandsTest, WallpaperPlacementFollowsTheStyleList) {
  form.CurrentFile = QString::fromStdString(picture.string());
  EXPECT_EQ(form.ComboBox2->currentIndex(), 2) << "stretched at start";
  // Pairs of style-list item and expected style value. Items 0 to 2 pass through, item 3 gives 5,
  // item 4 gives 3, and no selection (-1) gives 0.
  const std::pair<int, int> itemToStyle[] = {{2, 2}, {0, 0}, {1, 1}, {3, 5}, {4, 3}, {-1, 0}};
  QStringList expected;
  for (const auto& [item, style] : itemToStyle) {
    form.ComboBox2->setCurrentIndex(item);
    form.AdvGlowButton21->click();
    expected << wallpaperCall(style);
  }
  EXPECT_EQ(desktop.calls, expected);
  EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
  EXPECT_TRUE(messages.isEmpty()) << "the wallpaper command shows no message";
}

// The wallpaper must use the file opened, a.png, even after browsing has shown b.png. Style 2 is
// the stretched item the list starts on.
TEST_F(RecordedDesktopCommandsTest, WallpaperTakesTheOpenedFileNotTheOneBrowsedTo) {
  const std::filesystem::path opened = dir / "a.png";
  for (const char* name : {"a.png", "b.png"})
    ASSERT_EQ(test::run({"/usr/bin/convert", "-size", "4x4", "xc:red", (dir / name).string()}).exitCode, 0);
  form.Session->open(QString::fromStdString(opened.string()), ShowOrigin::OpenCommand);
  // Opening and browsing load in the background, so each step waits up to 20 s for the shown image
  // to change.
  ASSERT_TRUE(QTest::qWaitFor([&] { return form.Session->Shown() != nullptr; }, 20000));
  form.AdvGlowButton7Click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return form.Session->Shown()->Path().endsWith("b.png"); }, 20000));
  form.AdvGlowButton21->click();
  EXPECT_EQ(desktop.calls, QStringList{QStringLiteral("wallpaper %1 2").arg(QString::fromStdString(opened.string()))});
}

TEST_F(RecordedDesktopCommandsTest, WallpaperWithoutAnOpenFileChangesNothing) {
  // Two cases: no open file, and an open file that no longer exists on disk. The second message is
  // compared only up to its opening quote, before the file name.
  const struct {
    QString file;
    const char* message;
  } cases[] = {
      {QString(), "没有打开图像，无法设置桌面背景"},
      {QString::fromStdString((dir / "gone.png").string()), "无法设置桌面背景：文件 \""},
  };
  for (const auto& c : cases) {
    errors.clear();
    form.CurrentFile = c.file;
    form.AdvGlowButton21->click();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(QString::fromUtf8(c.message))) << errors[0].toStdString();
  }
  // Neither case may reach the desktop.
  EXPECT_TRUE(desktop.calls.isEmpty());
}

// The default viewer twice gives two calls and two success messages; the context menu gives its
// call but no message.
TEST_F(RecordedDesktopCommandsTest, RegistrationsReportSuccessOnlyForTheDefaultViewer) {
  form.AdvGlowButton25->click();
  form.AdvGlowButton25->click();
  form.AdvGlowButton28->click();
  EXPECT_EQ(desktop.calls, (QStringList{"default viewer", "default viewer", "context menu"}));
  EXPECT_EQ(messages, (QStringList{"设置成功!", "设置成功!"}));
  EXPECT_TRUE(errors.isEmpty());
}

// With the desktop refusing, each of the three commands shows the thrown text as an error and no
// success message.
TEST_F(RecordedDesktopCommandsTest, RefusalIsShownInsteadOfSuccess) {
  desktop.refuse = true;
  form.CurrentFile = QString::fromStdString(picture.string());
  for (GlowButton* button : {form.AdvGlowButton21, form.AdvGlowButton25, form.AdvGlowButton28}) button->click();
  EXPECT_EQ(errors, (QStringList{"拒绝访问", "拒绝访问", "拒绝访问"}));
  EXPECT_TRUE(messages.isEmpty());
}

// The window's own integration of this platform.
using DesktopCommandsOnLinuxTest = DesktopCommandsTest;

// This fixture keeps the form's own integration, run inside a DesktopSandbox. Registering the
// default viewer must write a desktop entry whose Exec starts this very executable with %F, and
// must install the program's SVG icon under the sandbox's data directory.
TEST_F(DesktopCommandsOnLinuxTest, DefaultViewerEntryStartsThisProgram) {
  test::DesktopSandbox sandbox("");
  form.AdvGlowButton25->click();
  ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
  EXPECT_EQ(messages, QStringList{"设置成功!"});
  const auto entry = sandbox.data() / "applications/io.vuemark.Viewer.desktop";
  const std::vector<std::string> launcher{QCoreApplication::applicationFilePath().toStdString(), "%F"};
  // Exec is split into arguments before comparing, so how the path is quoted does not matter.
  EXPECT_EQ(test::execArguments(test::desktopValue(entry, "Desktop Entry", "Exec")), launcher);
  EXPECT_EQ(test::desktopValue(entry, "Desktop Entry", "Icon"), "io.vuemark.Viewer");
  EXPECT_EQ(test::readFile(sandbox.data() / "icons/hicolor/scalable/apps/io.vuemark.Viewer.svg"),
            test::readFile(test::sourceDir() / "resources/icons/app.svg"));
}

// A desktop the integration does not support makes the wallpaper command fail with one error that
// names that desktop and the supported ones.
TEST_F(DesktopCommandsOnLinuxTest, UnknownDesktopIsNamedWithTheSupportedOnes) {
  test::DesktopSandbox sandbox("X-Cinnamon");
  form.CurrentFile = QString::fromStdString(picture.string());
  form.AdvGlowButton21->click();
  ASSERT_EQ(errors.size(), 1);
  EXPECT_TRUE(errors[0].contains("X-Cinnamon") && errors[0].contains("GNOME、KDE Plasma 和 Xfce")) << errors[0].toStdString();
}

}  // namespace
}  // namespace vm
