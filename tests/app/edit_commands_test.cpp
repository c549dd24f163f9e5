// The edit and size pages of the main window driven through their controls: the drawing
// tools and mouse modes, colour and width, crop, rotate and flips against ImageMagick, undo
// and redo, the font controls with the text being edited, and the resize page.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include "app/edit_rules.h"
#include "io/image_io.h"
#include "platform/cursors.h"
#include "platform/ribbon/ribbon.h"
#include "platform/ribbon/ribbon_buttons.h"
#include "platform/ribbon/selectors.h"
#include "platform/ribbon/status_bar.h"
#include "support/test_support.h"
#include "vect/image_vect.h"
#include "vect/text_control.h"
#include "../view/qt_app.h"
#include "form_window.h"

namespace vm {
namespace {

namespace fs = std::filesystem;
using test::Window;

// TColor keeps red in the low byte and blue in the high byte of its three, so these two values are
// pure red and pure blue.
constexpr TColor kRed = 0x0000FF;
constexpr TColor kBlue = 0xFF0000;

// A 7 x 5 image of distinct pixels: every turn and flip moves each one somewhere else.
class EditPageTest : public ::testing::Test {
 protected:
  // Every test of this fixture starts from the same saved 7 x 5 noise file (seed 17), so each new
  // window opens identical pixels.
  void SetUp() override {
    test::qtApp();
    TIEBitmap noise = test::noiseBitmap(7, 5, ie24RGB, 17);
    ASSERT_TRUE(TImageIO(&noise).SaveToFile(fixture));
  }
  std::unique_ptr<Window> open() {
    // A fresh window on the fixture for each case; the unique_ptr ends it when the case's scope
    // ends.
    auto w = std::make_unique<Window>(QString::fromStdString(fixture.string()));
    w->watch();
    return w;
  }
  // What ImageMagick makes of the fixture with these options.
  std::vector<uint8_t> imageMagick(std::vector<std::string> options) {
    // The program path and the fixture go in front of the options, and the output file after them.
    // With no options this gives the fixture as ImageMagick reads it, which the crop test uses as
    // the unchanged image.
    const fs::path out = dir / "expected.png";
    options.insert(options.begin(), {"/usr/bin/convert", fixture.string()});
    options.push_back(out.string());
    EXPECT_EQ(test::run(options).exitCode, 0);
    return test::imageMagickRGB(out);
  }
  // The view's bitmap as RGB bytes, in the same form as test::imageMagickRGB, so the two compare
  // directly.
  static std::vector<uint8_t> pixels(Window& w) { return test::rgbBytes(*w.form.ImageVect1->IEBitmap()); }

  test::ScratchDir dir;
  // Declared after `dir`, so `dir` exists when this path is built from it.
  fs::path fixture = dir / "fixture.png";
};

// One sequence of clicks and what must follow it: the tool buttons left down and the vector mode
// of the layer.
struct ToolCase {
  const char* name;
  std::vector<GlowButton* TForm18::*> clicks;
  std::vector<GlowButton* TForm18::*> down;  // the tool buttons down afterwards
  TIEMouseInteractVt mode;
};

// Clicking a tool that is down releases it and returns to object selection, and another tool takes
// over from the one down. AdvGlowButton18 releases every tool into object selection, while
// AdvGlowButton16 (crop) releases them without changing the mode.
TEST_F(EditPageTest, ToolButtonsExcludeOneAnotherAndSetTheVectorMode) {
  using F = TForm18;
  const ToolCase cases[] = {
      {"box", {&F::AdvGlowButton2}, {&F::AdvGlowButton2}, {miPutBox}},
      {"box twice", {&F::AdvGlowButton2, &F::AdvGlowButton2}, {}, {miObjectSelect}},
      // Asked for lines and object selection, the layer keeps the one tool.
      {"box then arrow", {&F::AdvGlowButton2, &F::AdvGlowButton9}, {&F::AdvGlowButton9}, {miPutLine}},
      {"arrow then ellipse", {&F::AdvGlowButton9, &F::AdvGlowButton14}, {&F::AdvGlowButton14}, {miPutEllipse}},
      {"text", {&F::AdvGlowButton15}, {&F::AdvGlowButton15}, {miPutMemo}},
      {"text twice", {&F::AdvGlowButton15, &F::AdvGlowButton15}, {}, {miObjectSelect}},
      {"ellipse then select", {&F::AdvGlowButton14, &F::AdvGlowButton18}, {}, {miObjectSelect}},
      {"ellipse, box, box", {&F::AdvGlowButton14, &F::AdvGlowButton2, &F::AdvGlowButton2}, {}, {miObjectSelect}},
      // Crop releases the tools but leaves the layer's mode alone.
      {"arrow then crop", {&F::AdvGlowButton9, &F::AdvGlowButton16}, {}, {miPutLine}},
  };
  // The four tool buttons, which the cases name arrow (9), box (2), ellipse (14) and text (15).
  // Each must be down exactly when its case lists it.
  const std::vector<GlowButton* TForm18::*> tools{&F::AdvGlowButton9, &F::AdvGlowButton2, &F::AdvGlowButton14,
                                                  &F::AdvGlowButton15};
  for (const ToolCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto w = open();
    for (auto button : c.clicks) (w->form.*button)->click();
    for (auto tool : tools) {
      const bool expected = std::find(c.down.begin(), c.down.end(), tool) != c.down.end();
      EXPECT_EQ((w->form.*tool)->isChecked(), expected) << (w->form.*tool)->objectName().toStdString();
    }
    EXPECT_EQ(w->form.ImageVect1->MouseInteractVt(), c.mode);
    EXPECT_TRUE(w->errors.isEmpty());
  }
}

// AdvGlowButton26 turns drag browsing on and AdvGlowButton20 area selection. Switching either off
// falls back to the other's mode and cursor, and a tool that is down does not stop area selection
// from taking over.
TEST_F(EditPageTest, DragBrowseAndSelectAreaSetTheViewsModeAndCursor) {
  struct Case {
    const char* name;
    std::vector<GlowButton* TForm18::*> clicks;
    TIEMouseInteract mode;
    int cursor;
  };
  using F = TForm18;
  const Case cases[] = {
      {"drag browse on", {&F::AdvGlowButton26}, {miScroll}, crHand},
      {"drag browse off", {&F::AdvGlowButton26, &F::AdvGlowButton26}, {miSelect}, crCross},
      {"select area on", {&F::AdvGlowButton20}, {miSelect}, crCross},
      {"select area off", {&F::AdvGlowButton20, &F::AdvGlowButton20}, {miScroll}, crHand},
      {"a tool, then select area", {&F::AdvGlowButton9, &F::AdvGlowButton20}, {miSelect}, crCross},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto w = open();
    for (auto button : c.clicks) (w->form.*button)->click();
    EXPECT_EQ(w->form.ImageVect1->MouseInteractGeneral(), c.mode);
    EXPECT_EQ(w->form.ImageVect1->Cursor(), c.cursor);
  }
  // The two mode buttons leave each other's state alone; a tool switches the view's mode off.
  auto w = open();
  w->form.AdvGlowButton26->click();
  w->form.AdvGlowButton20->click();
  EXPECT_TRUE(w->form.AdvGlowButton26->isChecked());
  EXPECT_TRUE(w->form.AdvGlowButton20->isChecked());
  w->form.AdvGlowButton2->click();
  EXPECT_TRUE(w->form.ImageVect1->MouseInteractGeneral().empty());
  EXPECT_TRUE(w->form.AdvGlowButton20->isChecked()) << "the buttons do not follow the view";
}

// TImageVect::kTemplate is the handle the tool buttons prepare. The arrow starts with a solid red
// pen and brush, the out arrow end, and 4 px from the default width item 4.
TEST_F(EditPageTest, ToolsPrepareTheTemplateWithTheMappedPenWidth) {
  auto w = open();
  TImageVect& v = *w->form.ImageVect1;
  const int t = TImageVect::kTemplate;
  w->form.AdvGlowButton9->click();
  EXPECT_EQ(v.ObjBrushStyle(t), bsSolid);
  EXPECT_EQ(v.ObjPenColor(t), kRed);
  EXPECT_EQ(v.ObjBrushColor(t), kRed);
  EXPECT_EQ(v.ObjPenWidth(t), 4) << "item 4, 3 pt";
  EXPECT_EQ(v.ObjEndShape(t), iesOutArrow);

  // Width item 6 and blue are chosen, and the highlight is set by hand, before the box tool, to
  // show that the box takes the selectors' values and clears the highlight.
  w->form.AdvOfficePenWidthSelector1->SetSelectedIndex(6);
  w->form.AdvOfficeColorSelector1->SetSelectedColor(kBlue);
  v.SetObjBoxHighlight(t, true);
  w->form.AdvGlowButton2->click();
  EXPECT_EQ(v.ObjPenWidth(t), 8) << "item 6, 6 pt";
  EXPECT_EQ(v.ObjPenColor(t), kBlue);
  EXPECT_EQ(v.ObjBrushStyle(t), bsClear);
  EXPECT_EQ(v.ObjMemoCharsBrushStyle(t), bsClear);
  EXPECT_FALSE(v.ObjBoxHighlight(t));

  // Text starts in red 14 pt Arial whatever the font controls show.
  w->form.AdvOfficeFontSizeSelector1->setCurrentText("30");
  // Set before the text tool so that the check below shows the tool unlocks the font.
  v.SetObjFontLocked(t, true);
  w->form.AdvGlowButton15->click();
  EXPECT_EQ(v.ObjFontName(t), "Arial");
  // fontHeightOfPoints gives the negative pixel height, -19 for 14 pt, as the table test lists.
  EXPECT_EQ(v.ObjFontHeight(t), fontHeightOfPoints(14));
  EXPECT_EQ(v.ObjPenColor(t), kRed);
  EXPECT_FALSE(v.ObjFontLocked(t));
  EXPECT_EQ(v.ObjMemoBorderStyle(t), psClear);
}

// Two of three objects are selected. A colour or width choice must reach the template and those
// two, while the unselected ellipse keeps its red and its width of 3.
TEST_F(EditPageTest, ColourAndWidthGoToTheTemplateAndTheSelectedObjects) {
  auto w = open();
  TImageVect& v = *w->form.ImageVect1;
  const int a = v.AddNewObject(iekBOX, {1, 1, 3, 3}, kRed);
  const int b = v.AddNewObject(iekLINE, {0, 0, 6, 4}, kRed);
  const int untouched = v.AddNewObject(iekELLIPSE, {2, 2, 5, 4}, kRed);
  v.SetObjPenWidth(untouched, 3);
  v.AddSelObject(a);
  v.AddSelObject(b);
  emit w->form.AdvOfficeColorSelector1->selectColor(kBlue);
  for (int h : {TImageVect::kTemplate, a, b}) {
    EXPECT_EQ(v.ObjPenColor(h), kBlue) << h;
    EXPECT_EQ(v.ObjBrushColor(h), kBlue) << h;
  }
  EXPECT_EQ(v.ObjPenColor(untouched), kRed);

  // The items' pixel widths, as the tools give them: "4 1/2 pt" is 6, "3/4 pt" 1.
  for (const auto& [item, width] : {std::pair{5, 6}, std::pair{0, 1}}) {
    emit w->form.AdvOfficePenWidthSelector1->selectPenWidth(item);
    for (int h : {TImageVect::kTemplate, a, b}) EXPECT_EQ(v.ObjPenWidth(h), width) << "item " << item << ", handle " << h;
    EXPECT_EQ(v.ObjPenWidth(untouched), 3);
  }
}

// ImageMagick's -rotate turns clockwise for positive angles, so the counter-clockwise cases use
// negative ones; -flop mirrors left to right and -flip top to bottom. For the flips, the rotation
// controls stay at clockwise 90 and must not matter.
TEST_F(EditPageTest, RotateAndFlipsEqualImageMagick) {
  struct Case {
    const char* name;
    bool clockwise;
    const char* angle;
    GlowButton* TForm18::*button;
    std::vector<std::string> options;
  };
  using F = TForm18;
  const Case cases[] = {
      {"clockwise 90", true, "90", &F::AdvGlowButton1, {"-rotate", "90"}},
      {"counter-clockwise 90", false, "90", &F::AdvGlowButton1, {"-rotate", "-90"}},
      {"clockwise 180", true, "180", &F::AdvGlowButton1, {"-rotate", "180"}},
      {"counter-clockwise 270", false, "270", &F::AdvGlowButton1, {"-rotate", "-270"}},
      {"horizontal flip", true, "90", &F::AdvGlowButton3, {"-flop"}},
      {"vertical flip", true, "90", &F::AdvGlowButton13, {"-flip"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto w = open();
    (c.clockwise ? w->form.RadioButton1 : w->form.RadioButton2)->setChecked(true);
    w->form.ComboBox1->setCurrentText(c.angle);
    (w->form.*c.button)->click();
    EXPECT_EQ(pixels(*w), imageMagick(c.options));
    EXPECT_TRUE(w->errors.isEmpty());
  }
}

// An angle text that is not a whole number, including "9O" with a letter O and "45.5", gives one
// error and leaves both the pixels and the undo history untouched.
TEST_F(EditPageTest, AnAngleThatIsNoNumberRotatesNothing) {
  for (const char* text : {"abc", "", "9O", "45.5"}) {
    SCOPED_TRACE(text);
    auto w = open();
    const std::vector<uint8_t> before = pixels(*w);
    w->form.ComboBox1->setCurrentText(text);
    w->form.AdvGlowButton1->click();
    EXPECT_EQ(w->errors.size(), 1);
    EXPECT_EQ(pixels(*w), before);
    EXPECT_FALSE(w->form.ImageVect1->Proc().CanUndo());
  }
}

// Without a selection, crop asks for one in a message, releases the arrow tool anyway and keeps
// the 7 x 5 pixels. With a selection, it must cut exactly the rectangle the view reports.
TEST_F(EditPageTest, CropCutsTheSelectionAndAsksForOneWithoutIt) {
  auto w = open();
  w->form.show();
  TImageVect& v = *w->form.ImageVect1;
  w->form.AdvGlowButton9->click();
  w->form.AdvGlowButton16->click();
  EXPECT_EQ(w->messages, QStringList{"请先用鼠标选择要裁剪的区域！"});
  EXPECT_FALSE(w->form.AdvGlowButton9->isChecked());
  EXPECT_EQ(pixels(*w), imageMagick({}));
  EXPECT_EQ(w->form.statusText(0), QStringLiteral("分辨率: 7 x 5 像素"));

  // The corners go through XBmp2Scr and YBmp2Scr because Select is given screen positions. The
  // rectangle is read back from SelectedRect, not taken from these corners, since the
  // screen-to-bitmap mapping decides it.
  v.Select(v.XBmp2Scr(2), v.YBmp2Scr(1), v.XBmp2Scr(6), v.YBmp2Scr(4));
  ASSERT_TRUE(v.Selected());
  const TIERect r = v.SelectedRect();
  ASSERT_GT(r.Width(), 0);
  ASSERT_GT(r.Height(), 0);
  // ImageMagick's geometry is WIDTHxHEIGHT+LEFT+TOP, e.g. "4x3+2+1" for a 4 x 3 rectangle at (2,
  // 1); +repage then drops the page offset the crop leaves.
  const std::string geometry =
      std::to_string(r.Width()) + "x" + std::to_string(r.Height()) + "+" + std::to_string(r.Left) + "+" + std::to_string(r.Top);
  w->form.AdvGlowButton16->click();
  EXPECT_EQ(pixels(*w), imageMagick({"-crop", geometry, "+repage"}));
  // After the crop the selection is gone and no second message appears. The size fields and the
  // status follow the new size.
  EXPECT_FALSE(v.Selected());
  EXPECT_EQ(w->messages.size(), 1);
  EXPECT_EQ(w->form.Edit2->text(), QString::number(r.Width()));
  EXPECT_EQ(w->form.Edit3->text(), QString::number(r.Height()));
  EXPECT_EQ(w->form.statusText(0), QStringLiteral("分辨率: %1 x %2 像素").arg(r.Width()).arg(r.Height()));
}

// The history holds one state each way: every edit is undone to the pixels before it and
// done again by redo, by the buttons and by the keys.
TEST_F(EditPageTest, UndoAndRedoStepOverEachEdit) {
  // The window is shown and made active so that the key clicks below reach its shortcuts.
  auto w = open();
  w->form.show();
  w->form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w->form));
  TImageVect& v = *w->form.ImageVect1;
  v.Select(v.XBmp2Scr(1), v.YBmp2Scr(1), v.XBmp2Scr(5), v.YBmp2Scr(4));
  // The edits run in order, each on the result of the one before. Each must change the pixels
  // (ASSERT_NE below), so an undo that does nothing cannot pass.
  const std::vector<std::pair<const char*, std::function<void()>>> edits{
      {"rotate", [&] { w->form.AdvGlowButton1->click(); }},
      {"flip", [&] { w->form.AdvGlowButton13->click(); }},
      {"resize", [&] {
         w->form.Edit2->setText("3");
         w->form.Edit3->setText("9");
         w->form.AdvGlowButton19->click();
       }},
      {"crop", [&] {
         v.Select(v.XBmp2Scr(0), v.YBmp2Scr(1), v.XBmp2Scr(2), v.YBmp2Scr(6));
         w->form.AdvGlowButton16->click();
       }},
  };
  // Undo is either Ctrl+Z or AdvGlowButton17.
  const auto undo = [&](bool byKey) {
    if (byKey) QTest::keyClick(&w->form, Qt::Key_Z, Qt::ControlModifier);
    else w->form.AdvGlowButton17->click();
  };
  // Redo is AdvGlowButton23, Ctrl+Shift+Z or Ctrl+Y.
  const auto redo = [&](bool byKey, bool shifted) {
    if (!byKey) w->form.AdvGlowButton23->click();
    else if (shifted) QTest::keyClick(&w->form, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    else QTest::keyClick(&w->form, Qt::Key_Y, Qt::ControlModifier);
  };
  // Flipped after every edit: rotate and resize go through the buttons, flip through Ctrl+Z and
  // Ctrl+Y, and crop, the only shifted case, through Ctrl+Z and Ctrl+Shift+Z.
  bool byKey = false;
  for (const auto& [name, edit] : edits) {
    SCOPED_TRACE(name);
    const std::vector<uint8_t> before = pixels(*w);
    edit();
    const std::vector<uint8_t> after = pixels(*w);
    ASSERT_NE(after, before);
    undo(byKey);
    EXPECT_EQ(pixels(*w), before);
    redo(byKey, std::string(name) == "crop");
    EXPECT_EQ(pixels(*w), after);
    byKey = !byKey;
  }
  EXPECT_TRUE(w->messages.isEmpty());
  EXPECT_TRUE(w->errors.isEmpty());
}

// A memo "ab" being edited: 'a' in the memo's 14 pt, 'b' bold in 20 pt.
class FontControlsTest : public ::testing::Test {
 protected:
  // The memo "ab" is selected and put into editing with F2. Then only 'b' gets bold and 20 pt, so
  // the two characters differ in weight and size.
  void SetUp() override {
    test::qtApp();
    TIEBitmap white(300, 200, ie24RGB);
    white.Fill(0xFFFFFF);
    ASSERT_TRUE(TImageIO(&white).SaveToFile(dir / "white.png"));
    w = std::make_unique<Window>(QString::fromStdString((dir / "white.png").string()));
    w->watch();
    w->form.show();
    TImageVect& v = *w->form.ImageVect1;
    memo = v.AddNewObject(iekMEMO, {10, 10, 200, 80}, kRed);
    v.SetObjFont(memo, TIEFont{"Arial", fontHeightOfPoints(14), {}, kRed});
    v.SetObjText(memo, "ab");
    v.AddSelObject(memo);
    QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
    QApplication::sendEvent(&v, &f2);
    ASSERT_TRUE(v.IsEditMode());
    // select(1, 2) covers character 1 alone, the 'b'.
    editor().select(1, 2);
    TIECharInfo boldBig = editor().currentFormat();
    boldBig.style.include(fsBold);
    boldBig.height = fontHeightOfPoints(20);
    editor().setXFont(boldBig);
  }
  MemoEditor& editor() { return *w->form.ImageVect1->TextEditor()->editor(); }
  // The format of character i of the memo being edited.
  const TIECharInfo& formatAt(int i) {
    // TextFormatRef gives, for each character index, the index of its format in TextFormat.
    const TIEVObject& o = editor().memo();
    return o.TextFormat[size_t(o.TextFormatRef[size_t(i)])];
  }
  // Moves the editor's cursor by a click at the far end of the text's line, or at its start.
  void clickInEditor(bool atEnd) {
    TIETextControl* control = w->form.ImageVect1->TextEditor();
    // y = 2 lies on the first line of text. The control's last pixel puts the cursor after 'b',
    // and x = 0 puts it before 'a', as the test's cursor checks expect.
    QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(atEnd ? control->width() - 1 : 0, 2));
  }

  test::ScratchDir dir;
  std::unique_ptr<Window> w;
  // -1 until SetUp adds the memo.
  int memo = -1;
};

// With the cursor before 'a', the controls show bold up and 14 pt; after 'b', they show bold down,
// 20 pt and Arial. Moving the controls this way must not write into the text: the editor's format
// stays bold 20 pt and 'a' stays plain 14 pt.
TEST_F(FontControlsTest, ControlsFollowTheCursorWithoutWritingBack) {
  clickInEditor(false);
  ASSERT_EQ(editor().cursor(), 0);
  EXPECT_FALSE(w->form.agb_Bold->isChecked());
  EXPECT_EQ(w->form.AdvOfficeFontSizeSelector1->currentText(), "14");

  clickInEditor(true);
  ASSERT_EQ(editor().cursor(), 2);
  EXPECT_TRUE(w->form.agb_Bold->isChecked());
  EXPECT_EQ(w->form.AdvOfficeFontSizeSelector1->currentText(), "20");
  EXPECT_EQ(w->form.AdvOfficeFontSelector2->currentText(), "Arial");
  // The size control changed while the bold button was still up: the guard kept that
  // in-between state from reaching the text.
  EXPECT_TRUE(editor().currentFormat().style.contains(fsBold));
  EXPECT_EQ(editor().currentFormat().height, fontHeightOfPoints(20));
  EXPECT_FALSE(formatAt(0).style.contains(fsBold));
  EXPECT_EQ(formatAt(0).height, fontHeightOfPoints(14));

  // A key typed in the editor shows the format where the keys before it left the cursor.
  clickInEditor(false);
  EXPECT_FALSE(w->form.agb_Bold->isChecked());
  QTest::keyClick(w->form.ImageVect1->TextEditor(), Qt::Key_End);
  QTest::keyClick(w->form.ImageVect1->TextEditor(), Qt::Key_End);
  EXPECT_TRUE(w->form.agb_Bold->isChecked());
  EXPECT_TRUE(w->errors.isEmpty());
}

// With both characters selected, each control writes its value to every selected character: italic
// to both, bold removed from 'b' since the button is up, then the size, colour and alignment.
TEST_F(FontControlsTest, ControlsWriteTheirFormatToTheEditedText) {
  editor().select(0, 2);
  w->form.agb_Italic->click();
  EXPECT_TRUE(formatAt(0).style.contains(fsItalic));
  EXPECT_TRUE(formatAt(1).style.contains(fsItalic));
  EXPECT_FALSE(formatAt(1).style.contains(fsBold)) << "the bold button is up: every selected character follows it";

  w->form.AdvOfficeFontSizeSelector1->setCurrentText("abc");
  EXPECT_EQ(formatAt(1).height, fontHeightOfPoints(8)) << "a size that is no number gives 8";
  w->form.AdvOfficeFontSizeSelector1->setCurrentText("30");
  EXPECT_EQ(formatAt(0).height, fontHeightOfPoints(30));
  w->form.AdvOfficeColorSelector2->SetSelectedColor(kBlue);
  emit w->form.AdvOfficeColorSelector2->selectColor(kBlue);
  EXPECT_EQ(formatAt(1).color, kBlue);
  w->form.agb_AlignCenter->click();
  EXPECT_EQ(editor().currentFormat().align, iejCenter);
  EXPECT_EQ(formatAt(0).align, iejCenter);
  EXPECT_TRUE(w->errors.isEmpty());
}

// The flip is one undo step and ends the editing. Back in editing, Ctrl+Z goes to the text editor
// and the flip stays undoable; after Escape the same key on the view undoes it, leaving nothing to
// undo.
TEST_F(FontControlsTest, UndoKeysStayWithTheTextEditor) {
  w->form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w->form));
  TImageVect& v = *w->form.ImageVect1;
  w->form.AdvGlowButton13->click();  // a flip moves the memo too, so its editing ends
  ASSERT_TRUE(v.Proc().CanUndo());
  ASSERT_FALSE(v.IsEditMode());
  QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
  QApplication::sendEvent(&v, &f2);
  ASSERT_TRUE(v.IsEditMode());
  v.TextEditor()->setFocus();
  QTest::keyClick(v.TextEditor(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_TRUE(v.Proc().CanUndo()) << "the editor's key, not the image's undo";
  QTest::keyClick(v.TextEditor(), Qt::Key_Escape);
  ASSERT_FALSE(v.IsEditMode());
  QTest::keyClick(&v, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_FALSE(v.Proc().CanUndo()) << "outside editing the key undoes the flip";
}

// Heights are negative pixel sizes. The table's values agree with -round(points x 96 / 72): 14 pt
// gives 18.67, so -19, and 72 pt gives exactly -96.
TEST(FontPointsTest, PointsAndPixelHeightsRoundTrip) {
  const std::pair<int, int> table[] = {{8, -11}, {14, -19}, {20, -27}, {72, -96}};
  for (const auto& [points, height] : table) {
    EXPECT_EQ(fontHeightOfPoints(points), height) << points;
    EXPECT_EQ(pointsOfFontHeight(height), points) << points;
  }
}

// With keep-aspect on, typing in one field updates the other. In pixels, 200 of 400 wide gives 300
// x 200 / 400 = 150 high; 6 gives 4.5, which rounds to the even 4; 2 gives 1.5, which rounds to 2;
// text that is no number gives 0. In per cent mode, the other field takes the same per cent.
TEST_F(EditPageTest, SizeFieldsKeepTheAspectInPixelsAndPerCent) {
  TIEBitmap image(400, 300, ie24RGB);
  fs::path file = dir / "400x300.png";
  ASSERT_TRUE(TImageIO(&image).SaveToFile(file));
  Window w(QString::fromStdString(file.string()));
  w.form.AdvToolBarPager1->setActivePageIndex(3);
  EXPECT_EQ(w.form.Edit2->text(), "400");
  EXPECT_EQ(w.form.Edit3->text(), "300");
  struct Case {
    bool percent;
    QLineEdit* TForm18::*typedIn;
    const char* typed;
    QLineEdit* TForm18::*other;
    const char* expected;
  };
  const Case cases[] = {
      {false, &TForm18::Edit2, "200", &TForm18::Edit3, "150"},
      {false, &TForm18::Edit3, "150", &TForm18::Edit2, "200"},
      {false, &TForm18::Edit2, "1", &TForm18::Edit3, "1"},    // 0.75
      {false, &TForm18::Edit2, "2", &TForm18::Edit3, "2"},    // 1.5, ties to even
      {false, &TForm18::Edit2, "6", &TForm18::Edit3, "4"},    // 4.5, ties to even
      {false, &TForm18::Edit2, "abc", &TForm18::Edit3, "0"},
      {true, &TForm18::Edit2, "50", &TForm18::Edit3, "50"},
      {true, &TForm18::Edit3, "25", &TForm18::Edit2, "25"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    (c.percent ? w.form.RadioButton4 : w.form.RadioButton3)->setChecked(true);
    QLineEdit* typedIn = w.form.*c.typedIn;
    // Each field gets focus before its text changes, as when the user types in it.
    QFocusEvent focus(QEvent::FocusIn);
    QApplication::sendEvent(typedIn, &focus);
    typedIn->setText(c.typed);
    EXPECT_EQ((w.form.*c.other)->text(), c.expected);
  }
  // Without keep-aspect the other field stays.
  w.form.CheckBox1->setChecked(false);
  w.form.Edit3->setText("300");
  w.form.Edit3->setText("7");
  // Edit2 still shows 25, left by the last per cent case.
  EXPECT_EQ(w.form.Edit2->text(), "25");
}

// The resize page on a 401 x 301 image.
class ResizeTest : public EditPageTest {
 protected:
  // 401 x 301 makes 50 per cent fall on halves (200.5 and 150.5), so the rounding rule shows.
  void SetUp() override {
    EditPageTest::SetUp();
    TIEBitmap image = test::noiseBitmap(401, 301, ie24RGB);
    ASSERT_TRUE(TImageIO(&image).SaveToFile(dir / "401x301.png"));
    w = std::make_unique<Window>(QString::fromStdString((dir / "401x301.png").string()));
    w->watch();
  }
  // Keep-aspect is switched off first, so both fields keep the values given and the resize takes
  // them as typed.
  void resize(bool percent, const char* width, const char* height) {
    (percent ? w->form.RadioButton4 : w->form.RadioButton3)->setChecked(true);
    w->form.CheckBox1->setChecked(false);
    w->form.Edit2->setText(width);
    w->form.Edit3->setText(height);
    w->form.AdvGlowButton19->click();
  }
  QSize size() const { return {w->form.ImageVect1->IEBitmap()->Width(), w->form.ImageVect1->IEBitmap()->Height()}; }
  std::unique_ptr<Window> w;
};

TEST_F(ResizeTest, PerCentsRoundToEvenAndPixelsAreTakenAsTheyStand) {
  resize(true, "50", "50");
  EXPECT_EQ(size(), QSize(200, 150)) << "200.5 and 150.5 round to even";
  EXPECT_EQ(w->form.statusText(0), QStringLiteral("分辨率: 200 x 150 像素"));
  EXPECT_EQ(w->form.Edit2->text(), "50") << "the fields stay as typed";
  // Pixel sizes are used exactly as typed, without rounding and without keeping the aspect.
  resize(false, "33", "17");
  EXPECT_EQ(size(), QSize(33, 17));
  EXPECT_TRUE(w->messages.isEmpty());
}

// Every case must leave 401 x 301 and nothing to undo. Fields that give no usable size (zero,
// negative, empty, no number, 0.2) are refused without a message. Sizes the image cannot take are
// explained in one message: 100000000 per cent of 301 is 301000000 rows.
TEST_F(ResizeTest, UnusableFieldsAndResultsResampleNothing) {
  struct Case {
    bool percent;
    const char* width;
    const char* height;
    bool explained;  // a size the image cannot take is explained; a field that is no size is not
  };
  const Case cases[] = {
      {false, "0", "10", false},   {false, "-5", "10", false}, {false, "abc", "10", false},
      {false, "10", "", false},    {true, "0", "50", false},   {true, "50", "0.2", false},
      {true, "50", "100000000", true},  // beyond the pixel budget
      {false, "100000", "100000", true},
      {false, "99999999999", "1", true},  // beyond what a side may be
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.width) + " x " + c.height);
    w->messages.clear();
    // The status is set to "stale" first, so the check below shows that each attempt, refused or
    // not, writes the size back.
    w->form.AdvOfficeStatusBar1->setPanelText(0, "stale");
    resize(c.percent, c.width, c.height);
    EXPECT_EQ(size(), QSize(401, 301));
    EXPECT_EQ(w->messages.size(), c.explained ? 1 : 0);
    EXPECT_EQ(w->form.statusText(0), QStringLiteral("分辨率: 401 x 301 像素"));
  }
  EXPECT_FALSE(w->form.ImageVect1->Proc().CanUndo());
}

TEST_F(EditPageTest, AResizeToNothingOrOfNothingIsRefused) {
  auto small = open();  // 7 x 5: one per cent is less than half a pixel
  small->form.RadioButton4->setChecked(true);
  small->form.CheckBox1->setChecked(false);
  small->form.Edit2->setText("1");
  small->form.Edit3->setText("100");
  small->form.AdvGlowButton19->click();
  // 1 per cent of 7 is 0.07 pixel, which rounds to a width of 0. That is explained in one message
  // and the width stays 7.
  EXPECT_EQ(small->messages.size(), 1);
  EXPECT_EQ(small->form.ImageVect1->IEBitmap()->Width(), 7);

  // A window with no image: typing a width leaves the height alone, and the resize is refused with
  // one message while the status still shows the resolution label.
  Window empty;
  empty.watch();
  QFocusEvent focus(QEvent::FocusIn);
  QApplication::sendEvent(empty.form.Edit2, &focus);
  empty.form.Edit3->setText("5");
  empty.form.Edit2->setText("10");
  EXPECT_EQ(empty.form.Edit3->text(), "5") << "an empty image has no proportion to keep";
  empty.form.AdvGlowButton19->click();
  EXPECT_EQ(empty.messages.size(), 1);
  EXPECT_TRUE(empty.form.ImageVect1->IsEmpty2());
  EXPECT_TRUE(empty.form.statusText(0).startsWith(QStringLiteral("分辨率: ")));
}

}  // namespace
}  // namespace vm
