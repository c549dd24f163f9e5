// The main window driven as a user drives it: start-up, drops, the open command, browsing,
// pages, delete, the slideshow, full screen and the status texts. Fixtures are made at test
// time with ImageMagick and libtiff's tools.
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

#include "document/folder_list.h"
#include "app/form18.h"
#include "app/image_info.h"
#include "app/screen_modes.h"
#include "app/startup_decode.h"
#include "image/exception.h"
#include "io/codecs/metafile/metafile_import.h"
#include "platform/ribbon/ribbon.h"
#include "platform/ribbon/ribbon_buttons.h"
#include "support/test_support.h"
#include "vect/image_vect.h"
#include "view/image_view.h"
#include "../view/qt_app.h"
#include "form_window.h"

namespace vm {
namespace {

namespace fs = std::filesystem;
using test::ScratchDir;

// Runs ImageMagick's convert with the given arguments after the program path. The fixture creation
// fails the running test if convert exits with a non-zero code.
void convert(const std::vector<std::string>& args) {
  std::vector<std::string> argv{"/usr/bin/convert"};
  argv.insert(argv.end(), args.begin(), args.end());
  ASSERT_EQ(test::run(argv).exitCode, 0);
}

QString q(const fs::path& p) { return QString::fromStdString(p.string()); }

using test::Window;

// Three images of different sizes, so a fit shows in the zoom: a is smaller than the view
// (a fit keeps 100 %), b and c are larger.
class FolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // This is called before any image or window is made, so every test starts with it in place.
    test::qtApp();
    // The three sizes give names that sort a, b, c, which later tests rely on for list indices and
    // wrapping. a is 120x80 of a single colour, b is 3000 wide and c is 2500 high.
    convert({"-size", "120x80", "xc:rgb(255,16,0)", q(dir / "a.png").toStdString()});
    convert({"-size", "3000x1000", "gradient:white-black", q(dir / "b.jpg").toStdString()});
    convert({"-size", "1500x2500", "xc:blue", q(dir / "c.bmp").toStdString()});
  }
  QString path(const char* name) const { return q(dir / name); }
  // a.png copied alone into another folder, as only.png.
  QString aloneIn(const ScratchDir& other) const {
    // std::filesystem::copy_file with default options fails if only.png already exists, so each
    // scratch folder takes this copy only once.
    fs::copy_file(dir / "a.png", other / "only.png");
    return q(other / "only.png");
  }
  ScratchDir dir;
};

TEST_F(FolderTest, StartUpWithoutAFileShowsAnEmptyWindow) {
  Window w;
  EXPECT_EQ(w.form.caption(), QStringLiteral("图像查看器"));
  EXPECT_EQ(w.form.IEFileListBox1->Count(), 0);
  EXPECT_TRUE(w.form.statusText(0).isEmpty());
  EXPECT_TRUE(w.form.ImageVect1->IsEmpty2());
  EXPECT_TRUE(w.form.CurrentFile.isEmpty());
  // Browsing an empty list loads nothing.
  w.watch();
  // AdvGlowButton7Click steps forward and AdvGlowButton8Click steps back, as the browsing test
  // below pairs them with +1 and -1.
  w.form.AdvGlowButton7Click();
  w.form.AdvGlowButton8Click();
  w.settle();
  EXPECT_TRUE(w.shown.isEmpty());
  EXPECT_TRUE(w.errors.isEmpty());
}

TEST_F(FolderTest, StartUpWithAFileRunsTheShowFileSteps) {
  Window w(path("b.jpg"));
  EXPECT_EQ(w.form.CurrentFile, path("b.jpg"));
  EXPECT_EQ(w.form.caption(), "图像查看器---" + path("b.jpg"));
  EXPECT_EQ(w.form.IEFileListBox1->Count(), 3);
  // b.jpg sorts second among a.png, b.jpg and c.bmp, hence index 1.
  EXPECT_EQ(w.form.IEFileListBox1->ItemIndex(), 1) << "the list stands at the shown file";
  EXPECT_LT(w.form.ImageVect1->ZoomX(), 100);  // fitted
  EXPECT_EQ(w.form.ImageVect1->IEBitmap()->Width(), 3000);
  // A single-image file keeps the page navigator panel hidden; the TIFF tests show it for
  // multi-page files.
  EXPECT_FALSE(w.form.Panel1->isVisibleTo(&w.form));
  EXPECT_EQ(w.form.ImageVect1->Cursor(), 1782);
  // Start-up leaves the size fields and the resolution panel alone.
  EXPECT_TRUE(w.form.statusText(0).isEmpty());
}

TEST_F(FolderTest, StartUpShowsTheFileDecodedWhileTheWindowWasBuilt) {
  for (const char* name : {"b.jpg", "a.png"}) {
    SCOPED_TRACE(name);
    // Decoding starts before the window exists and the window takes the future. The pixels are
    // compared with a separate synchronous load of the same file.
    std::future<DecodeResult> decoding = startDecoding(path(name));
    ASSERT_TRUE(decoding.valid());
    Window w(path(name), std::move(decoding));
    TImageView reference;
    reference.IO().LoadFromFile(path(name).toStdString(), true);
    EXPECT_TRUE(test::samePixels(*w.form.ImageVect1->IEBitmap(), *reference.IEBitmap()));
    EXPECT_EQ(w.form.caption(), "图像查看器---" + path(name));
    EXPECT_EQ(w.form.IEFileListBox1->Count(), 3);
  }
  // An empty path starts no decoding and gives an invalid future.
  EXPECT_FALSE(startDecoding(QString()).valid());
}

TEST_F(FolderTest, ADropOfThreeFilesOpensTheFirst) {
  Window w;
  w.watch();
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(path("c.bmp")), QUrl::fromLocalFile(path("a.png")), QUrl::fromLocalFile(path("b.jpg"))});
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&w.form, &enter);
  // The window must accept the drag-enter before a drop is sent; otherwise the drop would not be
  // delivered as a user's would be.
  ASSERT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&w.form, &drop);
  w.settle();
  // Only the first dropped URL is shown, in drop order rather than sorted order. The status bar
  // and the two size fields then describe c.bmp's 1500 x 2500.
  EXPECT_EQ(w.shown, QStringList{"c.bmp"});
  EXPECT_EQ(w.form.CurrentFile, path("c.bmp"));
  EXPECT_EQ(w.form.statusText(0), QStringLiteral("分辨率: 1500 x 2500 像素"));
  EXPECT_EQ(w.form.Edit2->text(), "1500");
  EXPECT_EQ(w.form.Edit3->text(), "2500");
}

TEST_F(FolderTest, CancellingTheOpenDialogChangesNothing) {
  Window w(path("a.png"));
  w.watch();
  // The open dialog is replaced through Prompts. An empty string stands for a cancelled dialog,
  // and the second stub returns a real file.
  w.form.Prompts.ExecuteOpenDialog = [](TImageIO&) { return QString(); };
  w.form.AdvBadgeGlowButton1Click();
  EXPECT_EQ(w.form.caption(), "图像查看器---" + path("a.png"));
  EXPECT_TRUE(w.shown.isEmpty());
  w.form.Prompts.ExecuteOpenDialog = [this](TImageIO&) { return path("b.jpg"); };
  w.form.AdvBadgeGlowButton1Click();
  w.settle();
  EXPECT_EQ(w.shown, QStringList{"b.jpg"});
  EXPECT_EQ(w.form.CurrentFile, path("b.jpg"));
}

// Every step shows the neighbour of the shown file, wrapping at the ends, fits it and names it
// in the caption; the list stands at it.
TEST_F(FolderTest, BrowsingFollowsTheShownFileAndWraps) {
  // Each entry in directions is paired by index with the name expected after that step. From
  // c.bmp, +1 wraps to a.png; from a.png, -1 wraps to c.bmp.
  const struct {
    const char* opened;
    std::vector<int> directions;
    std::vector<const char*> shown;
  } cases[] = {
      {"c.bmp", {+1, +1, +1, +1}, {"a.png", "b.jpg", "c.bmp", "a.png"}},
      {"c.bmp", {-1, -1, -1}, {"b.jpg", "a.png", "c.bmp"}},
      {"a.png", {-1, +1}, {"c.bmp", "a.png"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.opened);
    Window w(path(c.opened));
    w.watch();
    for (size_t k = 0; k < c.directions.size(); ++k) {
      w.form.ImageVect1->SetZoom(333);  // a fit replaces this zoom
      if (c.directions[k] > 0) w.form.AdvGlowButton7Click(); else w.form.AdvGlowButton8Click();
      w.settle();
      SCOPED_TRACE(c.shown[k]);
      EXPECT_EQ(w.shownName(), c.shown[k]);
      EXPECT_NE(w.form.ImageVect1->ZoomX(), 333) << "fitted";
      EXPECT_EQ(w.form.caption(), "图像查看器---" + path(c.shown[k]));
      EXPECT_EQ(w.form.IEFileListBox1->Entry(w.form.IEFileListBox1->ItemIndex()), c.shown[k]);
      EXPECT_EQ(w.form.CurrentFile, path(c.opened)) << "browsing keeps the opened file";
    }
    EXPECT_TRUE(w.errors.isEmpty());
  }
}

TEST_F(FolderTest, TheArrowKeysBrowse) {
  Window w(path("c.bmp"));
  w.watch();
  w.form.show();
  // The arrow keys are sent to the view, so it must have focus and the window must be shown.
  w.form.ImageVect1->setFocus();
  // Starting at c.bmp, Right wraps to a.png, Right reaches b.jpg and Left returns to a.png.
  for (Qt::Key key : {Qt::Key_Right, Qt::Key_Right, Qt::Key_Left}) {
    QTest::keyClick(w.form.ImageVect1, key);
    w.settle();
  }
  EXPECT_EQ(w.shown, (QStringList{"a.png", "b.jpg", "a.png"}));
}

TEST_F(FolderTest, TheDeleteKeyRemovesTheSelectedAnnotationsAndLeavesTheImage) {
  Window w(path("a.png"));
  w.watch();
  w.form.show();
  TImageVect& view = *w.form.ImageVect1;
  const TIEBitmap before(view.Bitmap());
  // Only the box stays unselected. AddNewObject returns the object's id, which GetObjFromIndex(0)
  // must give back after the two selected objects are deleted.
  const int kept = view.AddNewObject(iekBOX, TRect{1, 1, 20, 20}, 0x0000FF);
  view.AddSelObject(view.AddNewObject(iekLINE, TRect{30, 30, 5, 5}, 0x00FF00));
  view.AddSelObject(view.AddNewObject(iekELLIPSE, TRect{2, 40, 60, 70}, 0xFF0000));
  view.setFocus();
  QTest::keyClick(&view, Qt::Key_Delete);
  EXPECT_EQ(view.SelObjectsCount(), 0);
  ASSERT_EQ(view.ObjectsCount(), 1);
  EXPECT_EQ(view.GetObjFromIndex(0), kept);
  EXPECT_TRUE(test::samePixels(before, view.Bitmap()));
  EXPECT_EQ(w.shownName(), "a.png");  // the file is not deleted either
  EXPECT_TRUE(w.errors.isEmpty());
}

TEST_F(FolderTest, SaveAsWritesTheAnnotatedImageAndLeavesTheViewAsItWas) {
  Window w(path("a.png"));
  w.watch();
  TImageVect& view = *w.form.ImageVect1;
  const TIEBitmap before(view.Bitmap());
  // The box covers (20,20) but not (100,70). The saved file must show the box colour at the first
  // point and the image's own red at the second, while the view keeps its bitmap and its one
  // object.
  const int box = view.AddNewObject(iekBOX, TRect{10, 10, 40, 30}, 0xFF0000);  // blue
  view.SetObjBrushStyle(box, bsSolid);
  view.SetObjBrushColor(box, 0xFF0000);
  ScratchDir out;
  QString chosen = q(out / "saved.bmp");
  w.form.Prompts.ExecuteSaveDialog = [&](TImageIO&, const QString&) { return chosen; };
  QTest::mouseClick(w.form.AdvBadgeGlowButton2, Qt::LeftButton);
  EXPECT_TRUE(w.errors.isEmpty()) << w.errors.join('\n').toStdString();
  // ImageMagick prints both pixel values on one line, in the form compared below.
  const auto rgb = test::run({"/usr/bin/convert", q(out / "saved.bmp").toStdString(), "-format", "%[pixel:p{20,20}] %[pixel:p{100,70}]", "info:"});
  EXPECT_EQ(rgb.output, "srgb(0,0,255) srgb(255,16,0)");
  EXPECT_TRUE(test::samePixels(before, view.Bitmap()));
  EXPECT_EQ(view.ObjectsCount(), 1);
  EXPECT_EQ(QFileInfo(w.form.CurrentFile).fileName(), "a.png") << "the shown file stays the current one";

  // The same stubbed dialog now returns a .wmf path. The save must report one error naming the
  // file and write nothing.
  chosen = q(out / "saved.wmf");
  QTest::mouseClick(w.form.AdvBadgeGlowButton2, Qt::LeftButton);
  ASSERT_EQ(w.errors.size(), 1) << "a format without a writer is named";
  EXPECT_TRUE(w.errors[0].contains("saved.wmf"));
  EXPECT_FALSE(fs::exists(out / "saved.wmf"));

  // An empty choice is treated as cancelling, so the error count stays at one.
  chosen.clear();  // cancelled
  QTest::mouseClick(w.form.AdvBadgeGlowButton2, Qt::LeftButton);
  EXPECT_EQ(w.errors.size(), 1);
}

TEST_F(FolderTest, OneFileFolderShowsThatFileOnEveryStep) {
  ScratchDir single;
  Window w(aloneIn(single));
  w.watch();
  w.form.AdvGlowButton7Click();
  w.form.AdvGlowButton8Click();
  w.settle();
  // With one file, forward and back both reload only.png and the list stays at index 0.
  EXPECT_EQ(w.shown, (QStringList{"only.png", "only.png"}));
  EXPECT_EQ(w.form.IEFileListBox1->ItemIndex(), 0);
}

TEST(FolderList, ListsReadableImagesOnlySortedWithoutRegardToCase) {
  test::qtApp();
  // d.wmf is expected in the listing after this import has been installed.
  installMetafileImport();
  ScratchDir dir;
  // Every file holds the same single byte, so the listing goes by name and extension, not by
  // content. Hidden names, txt, avi, pdf and the directory named folder.png are left out.
  for (const char* name : {"b.PNG", "A.jpg", "c.tiff", "d.wmf", "notes.txt", "clip.avi", ".hidden.png", "doc.pdf", "e.pcx"})
    test::writeFile(dir / name, std::string("x"));
  fs::create_directory(dir / "folder.png");
  EXPECT_EQ(listFolderImages(q(dir.path())), (QStringList{"A.jpg", "b.PNG", "c.tiff", "d.wmf", "e.pcx"}));

  TIEFileListBox list;
  // A folder that does not exist throws, and a fresh listing has no selection.
  EXPECT_THROW(list.SetFolder(q(dir / "missing")), EIEException);
  list.SetFolder(q(dir.path()));
  EXPECT_EQ(list.ItemIndex(), -1);
  EXPECT_TRUE(list.GetFilename().isEmpty());
  list.SetItemIndex(1);
  EXPECT_EQ(list.GetFilename(), q(dir / "b.PNG"));
  // An index past the end clears the selection. With no selection, a forward step gives 0 and a
  // backward step gives the last index. From index 0, a backward step wraps to the last index too.
  list.SetItemIndex(list.Count());  // past the end: no selection
  EXPECT_EQ(list.ItemIndex(), -1);
  EXPECT_EQ(list.StepFrom(+1), 0);
  EXPECT_EQ(list.StepFrom(-1), list.Count() - 1);
  list.SetItemIndex(0);
  EXPECT_EQ(list.StepFrom(-1), list.Count() - 1);
  EXPECT_EQ(list.IndexOfPath(q(dir / "c.tiff")), 2);
  EXPECT_EQ(list.IndexOfPath(q(dir / "notes.txt")), -1);
}

class TrashTest : public FolderTest {
 protected:
  void SetUp() override {
    FolderTest::SetUp();
    // XDG_DATA_HOME is pointed into the scratch folder, so the desktop trash lands under
    // dir/data/Trash rather than in the user's own data directory. TearDown removes the variable
    // again.
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString((dir / "data").string()));
  }
  void TearDown() override { qunsetenv("XDG_DATA_HOME"); }
};

TEST_F(TrashTest, DeleteMovesTheShownFileToTheTrash) {
  Window w(path("c.bmp"));
  w.watch();
  // Three forward steps from c.bmp pass through a.png and b.jpg and land on c.bmp again, so the
  // file to delete is reached by browsing.
  for (int i = 0; i < 3; ++i) {
    w.form.AdvGlowButton7Click();
    w.settle();
  }
  ASSERT_EQ(w.shownName(), "c.bmp");
  w.form.AdvGlowButton27Click();
  w.settle();
  EXPECT_TRUE(w.errors.isEmpty()) << w.errors.join('\n').toStdString();
  EXPECT_FALSE(fs::exists(dir / "c.bmp"));
  EXPECT_TRUE(fs::exists(dir / "b.jpg"));
  // The freedesktop trash layout keeps the file under files and a matching .trashinfo record under
  // info.
  EXPECT_TRUE(fs::exists(dir / "data" / "Trash" / "files" / "c.bmp"));
  EXPECT_TRUE(fs::exists(dir / "data" / "Trash" / "info" / "c.bmp.trashinfo"));
  EXPECT_EQ(w.form.IEFileListBox1->Count(), 2);
  EXPECT_EQ(w.shownName(), "a.png");  // the first file of the folder
  EXPECT_EQ(w.form.caption(), "图像查看器---" + path("a.png"));
}

TEST_F(TrashTest, DeletingTheLastImageLeavesAnEmptyView) {
  ScratchDir single;
  Window w(aloneIn(single));
  w.watch();
  // Deleting the only file empties both the list and the view, and the caption loses its file
  // name.
  w.form.AdvGlowButton27Click();
  w.settle();
  EXPECT_FALSE(fs::exists(single / "only.png"));
  EXPECT_EQ(w.form.IEFileListBox1->Count(), 0);
  EXPECT_TRUE(w.form.ImageVect1->IsEmpty2());
  EXPECT_EQ(w.form.caption(), QStringLiteral("图像查看器"));
}

TEST_F(FolderTest, PagesOfAThreePageTiffUnderBothExtensions) {
  for (const char* name : {"pages.tif", "pages.tiff"}) {
    SCOPED_TRACE(name);
    std::vector<std::string> pages;
    for (const char* colour : {"red", "lime", "blue"}) {
      const fs::path page = dir / (std::string(colour) + ".tif");
      // Each page is written as a separate 64x48 TIFF in red, lime and blue order. tiffcp then
      // joins them into one file, so page 3 is the blue one.
      convert({"-size", "64x48", std::string("xc:") + colour, page.string()});
      pages.push_back(page.string());
    }
    std::vector<std::string> tiffcp{"/usr/bin/tiffcp"};
    tiffcp.insert(tiffcp.end(), pages.begin(), pages.end());
    tiffcp.push_back((dir / name).string());
    ASSERT_EQ(test::run(tiffcp).exitCode, 0);

    Window w(path(name));
    w.watch();
    auto& f = w.form;
    EXPECT_TRUE(f.Panel1->isVisibleTo(&f));
    EXPECT_EQ(f.Label3->text(), " 1 / 3");
    // On page 1 the previous-page button AdvShapeButton4 is disabled and the next-page button
    // AdvShapeButton1 is enabled. On page 3 the two are reversed.
    EXPECT_FALSE(f.AdvShapeButton4->isEnabled());
    EXPECT_TRUE(f.AdvShapeButton1->isEnabled());
    f.AdvShapeButton1Click();
    w.settle();
    f.AdvShapeButton1Click();
    w.settle();
    EXPECT_EQ(f.Label3->text(), " 3 / 3");
    EXPECT_TRUE(f.AdvShapeButton4->isEnabled());
    EXPECT_FALSE(f.AdvShapeButton1->isEnabled());
    EXPECT_EQ(f.ImageVect1->IEBitmap()->GetPixels(0, 0), (TRGB{255, 0, 0}));  // the blue page
    f.AdvShapeButton4Click();
    w.settle();
    EXPECT_EQ(f.Label3->text(), " 2 / 3");
    EXPECT_TRUE(w.errors.isEmpty());
    EXPECT_EQ(f.caption(), "图像查看器---" + path(name)) << "pages are steps within the file";
  }
}

// The navigator follows the shown file: a file of one image hides it, and a page step never
// reaches another file than the shown one.
TEST_F(FolderTest, PagesFollowTheShownFile) {
  // d.tif holds two pages and sorts after c.bmp, so a forward step from it wraps to a.png.
  convert({"-size", "10x10", "xc:red", "-size", "20x20", "xc:blue", path("d.tif").toStdString()});
  Window w(path("d.tif"));
  w.watch();
  w.form.AdvShapeButton1Click();
  w.settle();
  ASSERT_EQ(w.form.Label3->text(), " 2 / 2");
  w.form.AdvGlowButton7Click();
  w.settle();
  EXPECT_EQ(w.shownName(), "a.png");
  EXPECT_FALSE(w.form.Panel1->isVisibleTo(&w.form));
  w.shown.clear();
  // On a single-image file the page buttons load nothing and leave a.png's 120-pixel width in
  // place.
  w.form.AdvShapeButton1Click();
  w.form.AdvShapeButton4Click();
  w.settle();
  EXPECT_TRUE(w.shown.isEmpty());
  EXPECT_EQ(w.form.ImageVect1->IEBitmap()->Width(), 120);
  EXPECT_EQ(w.form.caption(), "图像查看器---" + path("a.png"));
}

TEST_F(FolderTest, SlideshowStartsAtTheShownFileShowsEachOnceAndEscStopsIt) {
  Window w(path("b.jpg"));
  w.watch();
  w.form.show();
  // A 50 ms delay lets the whole run finish inside the wait. It starts at b.jpg, shows each file
  // once in list order with wrapping, and then stops by itself.
  w.form.setSlideshowDelay(50);
  w.form.AdvGlowButton4Click();
  EXPECT_TRUE(w.form.slideshowRunning());
  // The toolbar pager is hidden while the slideshow runs and visible again afterwards.
  EXPECT_FALSE(w.form.AdvToolBarPager1->isVisible());
  EXPECT_TRUE(QTest::qWaitFor([&] { return !w.form.slideshowRunning(); }, 10000));
  w.settle();
  EXPECT_EQ(w.shown, (QStringList{"b.jpg", "c.bmp", "a.png"}));
  EXPECT_EQ(w.form.caption(), "图像查看器---" + path("a.png")) << "the caption names the file shown last";
  EXPECT_TRUE(w.form.AdvToolBarPager1->isVisible());
  EXPECT_FALSE(w.form.isFullScreen());

  // Esc between pictures stops it at once; a second slideshow then runs normally.
  w.shown.clear();
  // The 2000 ms delay makes sure Esc arrives before the second picture. The start shows the
  // current a.png at once, which is the only entry recorded.
  w.form.setSlideshowDelay(2000);
  w.form.AdvGlowButton4Click();
  QTest::keyClick(w.form.ImageVect1, Qt::Key_Escape);
  EXPECT_FALSE(w.form.slideshowRunning());
  EXPECT_TRUE(w.form.AdvToolBarPager1->isVisible());
  EXPECT_EQ(w.shown, QStringList{"a.png"});
  w.form.setSlideshowDelay(10);
  w.form.AdvGlowButton4Click();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !w.form.slideshowRunning(); }, 10000));
  w.settle();
  // The stopped run's a.png plus one full pass over the three files.
  EXPECT_EQ(w.shown.size(), 1 + 3);
}

TEST_F(FolderTest, FullScreenToggles) {
  Window w(path("a.png"));
  auto& f = w.form;
  f.show();
  const QRect bounds = f.geometry();
  // Full screen means the window flag is set, the toolbar pager is hidden and the view background
  // is 0. Normal means the reverse, with the clBtnFace background.
  const auto fullScreen = [&] { return f.isFullScreen() && !f.AdvToolBarPager1->isVisible() && f.ImageVect1->Background() == 0; };
  const auto normal = [&] { return !f.isFullScreen() && f.AdvToolBarPager1->isVisible() && f.ImageVect1->Background() == clBtnFace; };
  const auto key = [&](Qt::Key k) { QTest::keyClick(f.ImageVect1, k); };

  // Esc before any full screen keeps the window's bounds.
  key(Qt::Key_Escape);
  EXPECT_TRUE(normal());
  EXPECT_EQ(f.geometry(), bounds);

  key(Qt::Key_Return);
  EXPECT_TRUE(fullScreen());
  key(Qt::Key_Return);
  EXPECT_TRUE(normal());
  EXPECT_EQ(f.geometry(), bounds);

  // Enter, Esc, Enter restores once more (nothing to see); the next Enter enters again.
  key(Qt::Key_Return);
  key(Qt::Key_Escape);
  EXPECT_TRUE(normal());
  key(Qt::Key_Return);
  EXPECT_TRUE(normal());
  key(Qt::Key_Return);
  EXPECT_TRUE(fullScreen());
  key(Qt::Key_Escape);

  QTest::mouseDClick(f.ImageVect1, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
  EXPECT_TRUE(fullScreen());
  QTest::mouseDClick(f.ImageVect1, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
  EXPECT_TRUE(normal());

  // Entering again while in full screen keeps the bounds saved first.
  f.AdvGlowButton24->click();
  EXPECT_TRUE(fullScreen());
  f.AdvGlowButton24->click();
  key(Qt::Key_Escape);
  EXPECT_TRUE(normal());
  EXPECT_EQ(f.geometry(), bounds);

  // F11 toggles both ways.
  f.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
  QTest::keyClick(&f, Qt::Key_F11);
  EXPECT_TRUE(fullScreen());
  QTest::keyClick(&f, Qt::Key_F11);
  EXPECT_TRUE(normal());
  EXPECT_EQ(f.geometry(), bounds);
}

TEST_F(FolderTest, PixelReadoutAndZoomText) {
  Window w(path("a.png"));
  auto& f = w.form;
  f.show();
  f.ImageVect1->SetZoom(100);
  const int x = f.ImageVect1->XBmp2Scr(5), y = f.ImageVect1->YBmp2Scr(5);
  QTest::mouseMove(f.ImageVect1, QPoint(x, y));
  // At 100 % zoom, bitmap pixel (5,5) is mapped to screen coordinates, and the readout shows its
  // red, green and blue values and its hex colour.
  EXPECT_EQ(f.statusText(2), QStringLiteral("R: 255   G: 16   B: 0    #FF1000"));
  // Outside the image the nearest edge pixel is read.
  f.statusText(2);
  // Near the view's bottom-right corner the pointer lies outside the 120x80 image, and the readout
  // uses the nearest edge pixel. That pixel has the same colour because the image is uniform.
  f.ImageVect1MouseMove(f.ImageVect1->width() - 2, f.ImageVect1->height() - 2);
  EXPECT_EQ(f.statusText(2), QStringLiteral("R: 255   G: 16   B: 0    #FF1000"));

  f.ImageVect1->SetZoom(33.5);
  // The zoom text rounds halves to even: 33.5 gives 34 and 32.5 gives 32.
  EXPECT_EQ(f.statusText(1), QStringLiteral("  Zoom: 34%"));
  f.ImageVect1->SetZoom(32.5);
  EXPECT_EQ(f.statusText(1), QStringLiteral("  Zoom: 32%"));
  // AdvGlowButton12 sets 100 %, and AdvGlowButton10 leaves the small image zoomed above 100.
  f.AdvGlowButton12->click();
  EXPECT_EQ(f.statusText(1), QStringLiteral("  Zoom: 100%"));
  f.AdvGlowButton10->click();
  EXPECT_GT(f.ImageVect1->ZoomX(), 100);
}

TEST_F(FolderTest, AFileThatCannotBeReadLeavesEverythingAsItWas) {
  // A PNG that fails in its pixel data, after its header was read.
  std::vector<uint8_t> png = test::readFile(dir / "a.png");
  // Cutting the last 40 bytes keeps the PNG header readable but breaks the data after it.
  // garbage.jpg has no valid header at all, and missing.png does not exist.
  png.resize(png.size() - 40);
  test::writeFile(dir / "broken.png", png);
  test::writeFile(dir / "garbage.jpg", std::string(200, 'x'));

  Window w(path("b.jpg"));
  w.watch();
  const QString caption = w.form.caption();
  const int count = w.form.IEFileListBox1->Count();
  const TRGB pixel = w.form.ImageVect1->IEBitmap()->GetPixels(10, 10);
  for (const char* name : {"broken.png", "garbage.jpg", "missing.png"}) {
    SCOPED_TRACE(name);
    w.errors.clear();
    // Each failure must give exactly one error naming the path. The caption, current file, list
    // size and the shown bitmap's width and sample pixel must all stay as they were before the
    // attempt.
    w.form.TFfile({path(name)});
    w.settle();
    ASSERT_EQ(w.errors.size(), 1);
    EXPECT_TRUE(w.errors[0].contains(path(name)));
    EXPECT_EQ(w.form.caption(), caption);
    EXPECT_EQ(w.form.CurrentFile, path("b.jpg"));
    EXPECT_EQ(w.form.IEFileListBox1->Count(), count);
    EXPECT_EQ(w.form.ImageVect1->IEBitmap()->Width(), 3000);
    EXPECT_EQ(w.form.ImageVect1->IEBitmap()->GetPixels(10, 10), pixel);
  }
}

}  // namespace
}  // namespace vm
