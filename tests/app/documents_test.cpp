// Each image keeps what was done to it: its annotations stay on it while others are shown, turn
// with it and are saved only into it; its history stays its own; changes not saved are asked
// about before the window closes, another folder is opened or the file is deleted; the
// properties describe the shown image; a file of annotation objects opens them editable.
#include <QCloseEvent>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <gtest/gtest.h>

#include "app/file_commands.h"
#include "app/form18.h"
#include "app/image_info.h"
#include "platform/ribbon/ribbon_buttons.h"
#include "support/test_support.h"
#include "vect/image_vect.h"
#include "../view/qt_app.h"
#include "form_window.h"

namespace vm {
namespace {

namespace fs = std::filesystem;
using test::ScratchDir;
using test::Window;

// Converts a filesystem path to a QString through its narrow string.
QString q(const fs::path& p) { return QString::fromStdString(p.string()); }

class DocumentsTest : public ::testing::Test {
 protected:
  // Three 120 x 80 images of one colour each (red, lime and blue) are made with ImageMagick. The
  // box drawn later is blue, so a single pixel tells whose file was saved and whether the box went
  // into it.
  void SetUp() override {
    test::qtApp();
    for (const auto& [name, spec] : {std::pair{"a.png", "xc:red"}, {"b.png", "xc:lime"}, {"c.png", "xc:blue"}})
      ASSERT_EQ(test::run({"/usr/bin/convert", "-size", "120x80", spec, (dir / name).string()}).exitCode, 0);
  }
  QString path(const char* name) const { return q(dir / name); }
  // Browses one image forward (AdvGlowButton7Click, a.png to b.png) or back (AdvGlowButton8Click),
  // then calls settle() before the test goes on.
  static void step(Window& w, int direction) {
    if (direction > 0) w.form.AdvGlowButton7Click(); else w.form.AdvGlowButton8Click();
    w.settle();
  }
  // A blue box filled from (10, 10) to (40, 30) on the shown image.
  static int drawBox(Window& w) {
    TImageVect& v = *w.form.ImageVect1;
    // 0xFF0000 is blue in TColor order, and the solid brush fills the box, so pixel (20, 20)
    // inside it turns blue when the box is merged into a saved file.
    const int box = v.AddNewObject(iekBOX, TRect{10, 10, 40, 30}, 0xFF0000);
    v.SetObjBrushStyle(box, bsSolid);
    v.SetObjBrushColor(box, 0xFF0000);
    return box;
  }
  static TRect boxOf(Window& w) {
    TImageVect& v = *w.form.ImageVect1;
    // The rectangle of the first object in the view, in the image's own coordinates, as the
    // expected boxes are.
    return v.GetObjRect(v.GetObjFromIndex(0));
  }
  // The colour ImageMagick reads at (x, y) of a file.
  static std::string pixelOf(const fs::path& file, int x, int y) {
    // Prints the pixel in ImageMagick's colour form, e.g. "srgb(0,255,0)" for lime.
    return test::run({"/usr/bin/convert", file.string(), "-format", "%[pixel:p{" + std::to_string(x) + "," +
                                                              std::to_string(y) + "}]", "info:"}).output;
  }
  ScratchDir dir;
};

// A box drawn on a must show neither on b nor in b's saved file. It must still be on a when the
// test comes back, and must be merged into a's file when a is saved.
TEST_F(DocumentsTest, AnnotationsStayWithTheImageTheyWereDrawnOn) {
  Window w(path("a.png"));
  w.watch();
  drawBox(w);
  step(w, +1);
  EXPECT_EQ(w.shownName(), "b.png");
  EXPECT_EQ(w.form.ImageVect1->ObjectsCount(), 0) << "b shows no box";
  ScratchDir out;
  // The save dialog is replaced by a lambda returning a path under `out`, so
  // AdvBadgeGlowButton2Click saves there without a dialog.
  w.form.Prompts.ExecuteSaveDialog = [&](TImageIO&, const QString&) { return q(out / "b.png"); };
  w.form.AdvBadgeGlowButton2Click();
  EXPECT_EQ(pixelOf(out / "b.png", 20, 20), "srgb(0,255,0)") << "nor does its saved file";
  step(w, -1);
  EXPECT_EQ(w.form.ImageVect1->ObjectsCount(), 1) << "a still has its box";
  w.form.Prompts.ExecuteSaveDialog = [&](TImageIO&, const QString&) { return q(out / "a.png"); };
  w.form.AdvBadgeGlowButton2Click();
  EXPECT_EQ(pixelOf(out / "a.png", 20, 20), "srgb(0,0,255)");
  EXPECT_TRUE(w.errors.isEmpty()) << w.errors.join('\n').toStdString();
}

// AdvGlowButton1Click turns a, so its width becomes 80. Undo while b is shown must leave b as it
// was (120 wide, lime, its own caption). The turn must still be on a when a is shown again, and be
// undone there.
TEST_F(DocumentsTest, UndoBelongsToTheImageItWasMadeOn) {
  Window w(path("a.png"));
  w.watch();
  w.form.AdvGlowButton1Click();  // a quarter turn of a
  ASSERT_EQ(w.form.ImageVect1->IEBitmap()->Width(), 80);
  step(w, +1);
  w.form.AdvGlowButton17Click();  // undo on b: nothing of a comes back
  EXPECT_EQ(w.form.ImageVect1->IEBitmap()->Width(), 120);
  EXPECT_EQ(w.form.ImageVect1->IEBitmap()->GetPixels(5, 5), (TRGB{0, 255, 0}));
  EXPECT_EQ(w.form.caption(), "图像查看器---" + path("b.png"));
  step(w, -1);
  EXPECT_EQ(w.form.ImageVect1->IEBitmap()->Width(), 80) << "a kept its turn while b was shown";
  w.form.AdvGlowButton17Click();
  EXPECT_EQ(w.form.ImageVect1->IEBitmap()->Width(), 120);
  EXPECT_EQ(w.form.statusText(0), QStringLiteral("分辨率: 120 x 80 像素")) << "the size text follows the undo";
}

// One turn or flip: the direction and angle set in the controls and the button clicked.
struct TurnCase {
  const char* what;
  bool clockwise;
  const char* angle;
  GlowButton* TForm18::*button;
  // Worked for the clockwise quarter turn: (x, y) goes to (79 - y, x), so x 10..40 and y 10..30
  // become x 49..69 and y 10..40. Counter-clockwise sends (x, y) to (y, 119 - x). The flips,
  // though run with clockwise 90 set, are plain mirrors: 119 - x across or 79 - y down.
  TRect expected;  // the box (10, 10)-(40, 30) of the 120 x 80 image after the edit
};

// Each case uses a fresh window. After the edit, one undo must restore both the image width and
// the box to where it was drawn.
TEST_F(DocumentsTest, AnnotationsTurnAndFlipWithTheImageAndUndoTurnsBothBack) {
  const TurnCase cases[] = {
      {"clockwise", true, "90", &TForm18::AdvGlowButton1, TRect{49, 10, 69, 40}},
      {"counter-clockwise", false, "90", &TForm18::AdvGlowButton1, TRect{10, 79, 30, 109}},
      {"half", true, "180", &TForm18::AdvGlowButton1, TRect{79, 49, 109, 69}},
      {"horizontal flip", true, "90", &TForm18::AdvGlowButton3, TRect{79, 10, 109, 30}},
      {"vertical flip", true, "90", &TForm18::AdvGlowButton13, TRect{10, 49, 40, 69}},
  };
  for (const TurnCase& c : cases) {
    SCOPED_TRACE(c.what);
    Window w(path("a.png"));
    w.watch();
    drawBox(w);
    (c.clockwise ? w.form.RadioButton1 : w.form.RadioButton2)->setChecked(true);
    w.form.ComboBox1->setCurrentText(c.angle);
    (w.form.*c.button)->click();
    const TRect turned = boxOf(w);
    EXPECT_EQ(turned.Left, c.expected.Left);
    EXPECT_EQ(turned.Top, c.expected.Top);
    EXPECT_EQ(turned.Right, c.expected.Right);
    EXPECT_EQ(turned.Bottom, c.expected.Bottom);
    w.form.AdvGlowButton17Click();
    const TRect back = boxOf(w);
    EXPECT_EQ(w.form.ImageVect1->IEBitmap()->Width(), 120);
    EXPECT_EQ(back.Left, 10);
    EXPECT_EQ(back.Top, 10);
    EXPECT_EQ(back.Right, 40);
    EXPECT_EQ(back.Bottom, 30);
    EXPECT_TRUE(w.errors.isEmpty()) << w.errors.join('\n').toStdString();
  }
}

// Cancel must keep the window open, Discard must close it without saving, and Save must write the
// file and close. In every case the window asks once, about a.png, although b is the image shown.
TEST_F(DocumentsTest, ClosingWithChangesNotSavedAsks) {
  ScratchDir out;
  const struct {
    UnsavedAnswer answer;
    bool closes;
    bool saved;
  } cases[] = {{UnsavedAnswer::Cancel, false, false}, {UnsavedAnswer::Discard, true, false}, {UnsavedAnswer::Save, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.answer));
    Window w(path("a.png"));
    w.watch();
    w.form.show();
    // With nothing changed, closing needs no answer and succeeds; the window is then shown again
    // for the real check.
    EXPECT_TRUE(w.form.close()) << "nothing to ask about";
    w.form.show();
    drawBox(w);
    step(w, +1);  // the modified image is kept while another is shown
    w.answer = c.answer;
    // The lambda checks that the dialog starts on a's own path, not on the shown b.
    w.form.Prompts.ExecuteSaveDialog = [&](TImageIO&, const QString& initial) {
      EXPECT_EQ(initial, path("a.png")) << "the dialog starts on the image's own name";
      return q(out / "saved.png");
    };
    EXPECT_EQ(w.form.close(), c.closes);
    EXPECT_EQ(w.asked, QStringList{"a.png"});
    EXPECT_EQ(fs::exists(out / "saved.png"), c.saved);
    if (c.saved) EXPECT_EQ(pixelOf(out / "saved.png", 20, 20), "srgb(0,0,255)") << "merged from the image not shown";
    // Removed so that the next case's check for the file starts from none.
    fs::remove(out / "saved.png");
  }
}

// With the answer Cancel, deleting the shown file (AdvGlowButton27Click) and opening a file of
// another folder (TFfile) both ask, and both are dropped. With Discard, the other folder opens and
// the changes are gone. Changes then made there are not asked about when a file of that same
// folder is opened.
TEST_F(DocumentsTest, DeletingOrLeavingTheFolderOfAModifiedImageAsks) {
  ScratchDir elsewhere;
  ASSERT_EQ(test::run({"/usr/bin/convert", "-size", "5x5", "xc:white", (elsewhere / "w.png").string()}).exitCode, 0);
  Window w(path("a.png"));
  w.watch();
  drawBox(w);
  w.answer = UnsavedAnswer::Cancel;
  w.form.AdvGlowButton27Click();
  EXPECT_TRUE(fs::exists(dir / "a.png")) << "cancelled: the file stays";
  w.form.TFfile({q(elsewhere / "w.png")});
  w.settle();
  EXPECT_EQ(w.shownName(), "a.png") << "cancelled: the folder stays";
  // One question for the delete and one for the change of folder.
  EXPECT_EQ(w.asked.size(), 2);

  w.answer = UnsavedAnswer::Discard;
  w.form.TFfile({q(elsewhere / "w.png")});
  w.settle();
  EXPECT_EQ(w.shownName(), "w.png");
  EXPECT_TRUE(w.form.Session->ModifiedDocuments().empty());
  // Another file of the same folder is no other folder.
  w.asked.clear();
  w.form.ImageVect1->AddNewObject(iekBOX, TRect{1, 1, 2, 2}, 0);
  w.form.TFfile({q(elsewhere / "w.png")});
  w.settle();
  EXPECT_TRUE(w.asked.isEmpty());
}

TEST_F(DocumentsTest, ThePropertiesDescribeTheShownImage) {
  ASSERT_EQ(test::run({"/usr/bin/convert", "-size", "30x20", "xc:gray", (dir / "d.jpg").string()}).exitCode, 0);
  Window w(path("c.png"));
  w.watch();
  step(w, +1);
  ASSERT_EQ(w.shownName(), "d.jpg");
  w.form.ImageInfo->setModal(false);
  // The zero-delay timer closes the properties dialog once the event loop runs, so the click
  // returns and the dialog's memo can be read.
  QTimer::singleShot(0, w.form.ImageInfo, &QDialog::close);
  w.form.AdvGlowButton22Click();
  const QString text = w.form.ImageInfo->Memo1->toPlainText();
  EXPECT_TRUE(text.contains(QStringLiteral("文件名: d.jpg"))) << text.toStdString();
  EXPECT_TRUE(text.contains("30 x 20")) << text.toStdString();
}

// A start-up on a missing file leaves no current file, the caption as the bare title, and nothing
// shown.
TEST_F(DocumentsTest, AFailedStartUpLeavesNothingCurrent) {
  Window w(path("missing.png"));
  EXPECT_TRUE(w.form.CurrentFile.isEmpty());
  EXPECT_EQ(w.form.caption(), QStringLiteral("图像查看器"));
  EXPECT_FALSE(w.form.Session->Shown());
}

// An .iev file saved from a TImageVect with two objects must open as those objects, still
// editable, on a canvas sized to them. The document counts as modified only once an object
// changes.
TEST_F(DocumentsTest, AFileOfAnnotationsOpensItsObjectsEditable) {
  installObjectFileImport();  // as the program does at start
  {
    TImageVect author;
    author.AddNewObject(iekBOX, TRect{2, 3, 30, 20}, 0xFF0000);
    author.AddNewObject(iekELLIPSE, TRect{5, 5, 60, 40}, 0x00FF00);
    ASSERT_TRUE(author.SaveToFileIEV(dir / "marks.iev"));
  }
  Window w(path("marks.iev"));
  w.watch();
  TImageVect& view = *w.form.ImageVect1;
  ASSERT_EQ(view.ObjectsCount(), 2);
  EXPECT_EQ(view.ObjKind(view.GetObjFromIndex(1)), iekELLIPSE);
  // The ellipse's right edge, 60, is the largest, so a width of 61 takes in pixel 60.
  EXPECT_EQ(view.IEBitmap()->Width(), 61) << "a canvas just large enough";
  EXPECT_FALSE(w.form.Session->Shown()->IsModified());
  view.SetObjPenColor(view.GetObjFromIndex(0), 0x00FFFF);
  EXPECT_TRUE(w.form.Session->Shown()->IsModified());
}

}  // namespace
}  // namespace vm
