// The open and save dialogs: their rules without a window, the Qt filters that match names in
// either case, and the dialogs themselves under the offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTest>
#include <QTimer>

#include "io/file_types.h"
#include "io/image_io.h"
#include "io_dialogs/file_dialog.h"
#include "io_dialogs/file_dialog_rules.h"
#include "platform/file_dialog_filters.h"
#include "support/test_support.h"
#include "view/qt_app.h"

namespace vm {
namespace {

// One registry shared by all the rule tests, built on first use as a function-local static.
const FormatRegistry& registry() {
  static const FormatRegistry r;
  return r;
}

// initialFilterIndex counts filter pairs from 1. With no name it picks the first (JPEG) entry. A
// known extension picks the entry holding it, and an unknown one falls back to the first. A
// default type is used only when the name's own extension does not decide. In the open dialog,
// JPEG is the third pair, after all-images and all-files.
TEST(FileDialogRules, TheSelectedPairAtOpening) {
  DialogFilterRequest saving;
  saving.save = true;
  const std::string save = buildDialogFilter(registry(), saving);
  // A default request builds the open dialog's filter.
  const std::string open = buildDialogFilter(registry(), {});
  const QString s = QString::fromStdString(save), o = QString::fromStdString(open);
  struct Case {
    QString filter, name;
    int defaultType;
    bool openDialog;
    int index;
  } cases[] = {
      {s, "", -1, false, 1},                 // the viewer's save dialog: the JPEG entry
      {s, "picture.png", -1, false, 7},      // the entry holding ".png"
      {s, "picture.xyz", -1, false, 1},      // an unknown extension: the first
      {s, "", ioPNG, false, 7},              // a default file type
      {s, "picture.bmp", ioPNG, false, 5},   // a name of another type wins
      {o, "", ioJPEG, true, 3},              // past the all-images and all-files pairs
      {o, "", -1, true, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(initialFilterIndex(c.filter, c.name, c.defaultType, c.openDialog, registry()), c.index)
        << c.name.toStdString() << " " << c.defaultType;
}

TEST(FileDialogRules, ExtensionsOfTypedNames) {
  const QStringList jpeg{"*.jpg", "*.jpeg"}, png{"*.png"};
  // withDefaultExtension adds the first mask's extension only when the name has none, and adds
  // nothing for "*.*".
  EXPECT_EQ(withDefaultExtension("/tmp/photo", jpeg), "/tmp/photo.jpg");
  EXPECT_EQ(withDefaultExtension("/tmp/photo.png", jpeg), "/tmp/photo.png");
  EXPECT_EQ(withDefaultExtension("/tmp/photo", {"*.*"}), "/tmp/photo");
  // withSwitchedExtension replaces an image or video extension with the first mask's. A non-image
  // extension or a bare name is left alone.
  EXPECT_EQ(withSwitchedExtension("photo.jpg", png, registry()), "photo.png");
  EXPECT_EQ(withSwitchedExtension("photo.wmv", png, registry()), "photo.png") << "video names switch too";
  EXPECT_EQ(withSwitchedExtension("notes.txt", png, registry()), "notes.txt") << "not an image name";
  EXPECT_EQ(withSwitchedExtension("photo", png, registry()), "photo");
  // dialogFileType: the name's own image extension wins, then the given extension, then the masks
  // (JPEG). A non-image name extension gives 0 even with "jpg" given.
  EXPECT_EQ(dialogFileType("a.png", "jpg", jpeg, registry()), ioPNG);
  EXPECT_EQ(dialogFileType("a", "bmp", jpeg, registry()), ioBMP);
  EXPECT_EQ(dialogFileType("a", "", jpeg, registry()), ioJPEG);
  EXPECT_EQ(dialogFileType("a.txt", "jpg", jpeg, registry()), 0);
}

TEST(FileDialogFilters, QtFiltersMatchNamesInEitherCase) {
  // Each "text|masks" pair becomes one Qt filter whose masks appear in lower and upper case; "*.*"
  // stays single.
  EXPECT_EQ(qtNameFilters("JPEG Image (*.jpg;*.jpeg)|*.jpg;*.jpeg|All Files (*.*)|*.*"),
            (QStringList{"JPEG Image (*.jpg;*.jpeg) (*.jpg *.JPG *.jpeg *.JPEG)", "All Files (*.*) (*.*)"}));
  test::ScratchDir dir;
  for (const char* name : {"a.jpg", "B.JPG", "c.jpeg", "d.png"}) test::writeFile(dir / name, std::string("x"));
  QDir folder(QString::fromStdString(dir.path().string()));
  // Masks in both cases make QDir list "a.jpg" and "B.JPG" even on a case-sensitive file system,
  // while "d.png" stays out.
  const QStringList masks = masksInBothCases("*.jpg") + masksInBothCases("*.jpeg");
  EXPECT_EQ(folder.entryList(masks, QDir::Files, QDir::Name | QDir::IgnoreCase), (QStringList{"a.jpg", "B.JPG", "c.jpeg"}));
}

class FileDialogTest : public ::testing::Test {
 protected:
  // Makes sure the Qt application exists before any widget is built.
  FileDialogTest() { test::qtApp(); }
  TIEBitmap bitmap;
  TImageIO io{&bitmap};
  test::ScratchDir dir;
};

TEST_F(FileDialogTest, ASaveDialogStartsOnJpegAndAddsItsExtension) {
  TIEFileDialogOptions inDir;
  inDir.InitialDir = QString::fromStdString(dir.path().string());
  // The second argument opens a save dialog. Selecting the JPEG entry also sets the parameters'
  // FileType.
  TIEFileDialog dialog(io, true, inDir);
  EXPECT_TRUE(dialog.files()->selectedNameFilter().startsWith("JPEG Image"));
  EXPECT_EQ(io.Params().FileType, ioJPEG) << "the dialog stands for the entry's format";
  dialog.files()->selectFile("holiday");
  // Accepting with the typed "holiday" adds the entry's extension, giving "holiday.jpg".
  static_cast<QDialog*>(dialog.files())->accept();  // the OK button
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(QFileInfo(dialog.chosenFile()).fileName(), "holiday.jpg");

  TIEFileDialogOptions pngFirst;
  pngFirst.DefaultFilter = ioPNG;
  TIEFileDialog png(io, true, pngFirst);
  EXPECT_TRUE(png.files()->selectedNameFilter().startsWith("Portable Network Graphics"));
  png.files()->selectFile("holiday.jpg");
  png.files()->selectNameFilter(png.files()->nameFilters().first());  // back to JPEG
  // selectNameFilter alone does not emit filterSelected, so the signal a user's choice would send
  // is emitted by hand.
  emit png.files()->filterSelected(png.files()->nameFilters().first());
  EXPECT_EQ(QFileInfo(png.files()->selectedFiles().value(0)).fileName(), "holiday.jpg");
}

TEST_F(FileDialogTest, TheAdvancedButtonFollowsTheFormatAndCancelGivesTheParametersBack) {
  int opened = 0;
  // A stub stands in for the parameters dialog. It counts its calls, checks it is asked for the
  // JPEG page and changes the quality to 33.
  setParametersDialog([&](TImageIO& target, TPreviewParams page, QWidget*) {
    ++opened;
    EXPECT_EQ(page, ppJPEG);
    target.Params().JPEG_Quality = 33;
    return true;
  });
  const int quality = io.Params().JPEG_Quality;
  // A zero timer runs only once ExecuteSaveDialog is inside its modal loop, so the active modal
  // widget is the save dialog.
  QTimer::singleShot(0, [] {
    auto* dialog = qobject_cast<TIEFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->advancedButton()->isEnabled());
    dialog->advancedButton()->click();
    dialog->files()->selectFile("x.wmf");  // no parameters page for metafiles
    // Runs the event loop for 150 ms so the dialog can react to the metafile name before the
    // button is checked.
    QTest::qWait(150);
    EXPECT_FALSE(dialog->advancedButton()->isEnabled());
    dialog->reject();
  });
  EXPECT_TRUE(ExecuteSaveDialog(io).isEmpty());
  EXPECT_EQ(opened, 1);
  // Rejecting restores the quality taken before the stub changed it, and an empty name is
  // returned.
  EXPECT_EQ(io.Params().JPEG_Quality, quality) << "cancel gives the parameters back";
  setParametersDialog({});
}

}  // namespace
}  // namespace vm
