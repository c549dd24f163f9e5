// Editing a memo in place on the view, with real events under the offscreen platform: the
// double click, F2 and placing a memo start it; a click outside, Esc, CancelInteracts and
// removing the memo end it; typed text arrives from input-method commits and key events.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QInputMethodEvent>
#include <QMouseEvent>
#include <QTest>

#include "vect/text_control.h"
#include "vect_fixture.h"

namespace vm::test {
namespace {

// Each test starts with the view shown and active at 100 % over a white 200 x 200 image, with the
// select tool. It has a box at 150..190 and a memo over columns 20 to 150 and rows 20 to 80, plus
// counters for the view's text-edit callbacks.
class TextEditWidgetTest : public VectTest {
 protected:
  TextEditWidgetTest() {
    view.resize(300, 300);
    view.show();
    // The view is shown and activated so that focus moves between the view and the editor as in
    // real use.
    view.activateWindow();
    QApplication::processEvents();
    view.IEBitmap()->Allocate(200, 200, ie24RGB);
    view.IEBitmap()->Fill(0xFFFFFF);
    view.Update();
    view.SetZoom(100);
    view.SetMouseInteractVt({miObjectSelect});
    box = view.AddNewObject(iekBOX, TRect{150, 150, 190, 190}, 0);
    memo = view.AddNewObject(iekMEMO, TRect{20, 20, 150, 80}, 0);
    view.OnActivateTextEdit = [this](void*) { ++activated; };
    view.OnDeactivateTextEdit = [this](void*) { ++deactivated; };
    view.OnVectorialChanged = [this](void*) { ++vectorialChanges; };
  }
  // Widget pixels of bitmap pixel (x, y).
  QPoint at(int x, int y) const {
    // Widget pixels are the converted screen coordinates shifted by the frame width on both axes.
    return QPoint(view.XBmp2Scr(x), view.YBmp2Scr(y)) + QPoint(view.FrameWidth(), view.FrameWidth());
  }
  void send(QEvent::Type type, QPoint p, Qt::MouseButtons buttons) {
    // The button that changed is always the left one. buttons is the state after the event, so a
    // release passes NoButton.
    QMouseEvent e(type, QPointF(p), view.mapToGlobal(QPointF(p)), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(&view, &e);
  }
  void click(QPoint p) {
    send(QEvent::MouseButtonPress, p, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, p, Qt::NoButton);
  }
  void doubleClick(QPoint p) {
    // Press, release, double click, release is the sequence a real double click delivers.
    click(p);
    send(QEvent::MouseButtonDblClick, p, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, p, Qt::NoButton);
  }
  void commit(const QString& s) {
    QInputMethodEvent e;
    e.setCommitString(s);
    // The commit goes straight to the editor widget, with no key event around it.
    QApplication::sendEvent(view.TextEditor(), &e);
  }
  void keyTo(QWidget* w, int key) {
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
  }
  // One key event per character, as a keyboard layout sends them: the CJK characters with
  // their text but no key code.
  void typeKeys(const QString& s) {
    for (QChar c : s) {
      // ASCII characters send their upper-case code as the key, matching Qt's letter keys; other
      // characters send key 0 with only their text.
      const int key = c.unicode() < 128 ? int(c.toUpper().unicode()) : 0;
      QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
      QApplication::sendEvent(view.TextEditor(), &e);
    }
  }
  // What the platform's input method asks the editor.
  QVariant imQuery(Qt::InputMethodQuery query) {
    QInputMethodQueryEvent e(query);
    QApplication::sendEvent(view.TextEditor(), &e);
    return e.value(query);
  }
  MemoEditor& editor() { return *view.TextEditor()->editor(); }

  int box = -1, memo = -1;
  int activated = 0, deactivated = 0, vectorialChanges = 0;
};

TEST_F(TextEditWidgetTest, ADoubleClickedMemoIsEditedAloneAndTakesInputMethodAndKeyText) {
  // The box is selected first, so the test also shows that a double click on the memo leaves the
  // memo as the only selected object.
  view.AddSelObject(box);
  int editedHandle = -1;
  TIETextControl* editedBy = nullptr;
  view.OnTextEdit = [&](void*, int h, TIETextControl* e) {
    editedHandle = h;
    editedBy = e;
  };
  // (60, 50) lies inside the memo and away from the box.
  doubleClick(at(60, 50));
  ASSERT_TRUE(view.IsEditMode());
  EXPECT_EQ(view.TextEditing(), memo);
  EXPECT_EQ(editedHandle, memo);
  EXPECT_EQ(editedBy, view.TextEditor());
  EXPECT_EQ(activated, 1);
  EXPECT_EQ(view.SelObjectsCount(), 1);
  EXPECT_TRUE(view.IsSelObject(memo));
  TIETextControl* control = view.TextEditor();
  EXPECT_TRUE(control->isVisible());
  EXPECT_EQ(view.window()->focusWidget(), control);
  // At 100 % the control sits on the memo's top-left corner.
  EXPECT_EQ(control->geometry().topLeft(), at(20, 20));
  EXPECT_TRUE(control->testAttribute(Qt::WA_InputMethodEnabled));

  // The caret is recorded before any text, so the test can see the commit and the keys move it
  // right.
  const QRect caretBefore = imQuery(Qt::ImCursorRectangle).toRect();
  commit(QStringLiteral("测试"));
  QTest::keyClicks(control, QStringLiteral(" text"));
  EXPECT_EQ(view.ObjText(memo), QStringLiteral("测试 text"));
  EXPECT_GT(imQuery(Qt::ImCursorRectangle).toRect().x(), caretBefore.x());
  // Two committed characters and five typed ones put the cursor at 7.
  EXPECT_EQ(imQuery(Qt::ImCursorPosition).toInt(), 7);
}

TEST_F(TextEditWidgetTest, TextArrivesWholeFromACommitOrCharacterByCharacterFromKeys) {
  for (bool byKeys : {false, true}) {
    view.SetObjText(memo, QString());
    doubleClick(at(60, 50));
    ASSERT_TRUE(view.IsEditMode());
    if (byKeys)
      typeKeys(QStringLiteral("测试 text"));
    else
      commit(QStringLiteral("测试 text"));
    EXPECT_EQ(view.ObjText(memo), QStringLiteral("测试 text")) << byKeys;
    // Each round ends editing, so the next double click starts afresh on an emptied memo.
    view.CancelInteracts();
  }
}

TEST_F(TextEditWidgetTest, ComposedTextShowsButOnlyTheCommitBecomesText) {
  // A solid white fill means dark pixels in the control's image come only from what is drawn on
  // it.
  view.SetObjBrushStyle(memo, bsSolid);
  view.SetObjBrushColor(memo, 0xFFFFFF);
  doubleClick(at(60, 50));
  ASSERT_TRUE(view.IsEditMode());
  const auto darkPixels = [&] {
    const QImage shot = view.TextEditor()->grab().toImage();
    int dark = 0;
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 10; x < shot.width(); ++x) dark += qGray(shot.pixel(x, y)) < 128;
    return dark;
  };
  const int idle = darkPixels();
  // A preedit string with no commit is drawn but does not enter the object's text.
  QInputMethodEvent composing(QStringLiteral("ce"), {});
  QApplication::sendEvent(view.TextEditor(), &composing);
  EXPECT_TRUE(view.ObjText(memo).isEmpty());
  EXPECT_GT(darkPixels(), idle) << "the composed text is drawn";
  // The commit replaces the preedit, leaving one character with the cursor after it.
  commit(QStringLiteral("测"));
  EXPECT_EQ(view.ObjText(memo), QStringLiteral("测"));
  EXPECT_EQ(imQuery(Qt::ImCursorPosition).toInt(), 1);
}

TEST_F(TextEditWidgetTest, TheImageShowsThroughAMemoWithoutASolidBackground) {
  view.IEBitmap()->Fill(0x0000FF);  // red
  view.Update();
  for (TBrushStyle style : {bsClear, bsSolid}) {
    view.SetObjBrushStyle(memo, style);
    view.SetObjBrushColor(memo, 0xFFFFFF);
    view.SetObjMemoBorderStyle(memo, psClear);
    view.AddSelObject(memo);
    // F2 on the view edits the selected memo.
    keyTo(&view, Qt::Key_F2);
    ASSERT_TRUE(view.IsEditMode());
    const QImage shot = view.grab().toImage();
    // (140, 70) is inside the memo and far from any text. With bsClear the image's red shows
    // through the editor; with bsSolid the white fill shows.
    EXPECT_EQ(QColor(shot.pixel(at(140, 70))), style == bsClear ? QColor(Qt::red) : QColor(Qt::white)) << int(style);
    view.CancelInteracts();
  }
}

TEST_F(TextEditWidgetTest, WhileEditingTheEditorTakesTheFocusAndTheWindowsShortCutKeys) {
  int triggered = 0;
  // Two window shortcuts on the view, counted when triggered.
  QAction bold(&view), remove(&view);
  bold.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
  remove.setShortcut(QKeySequence(Qt::Key_Delete));
  for (QAction* a : {&bold, &remove}) {
    view.addAction(a);
    QObject::connect(a, &QAction::triggered, [&] { ++triggered; });
  }
  view.SetObjText(memo, QStringLiteral("ab"));
  doubleClick(at(60, 50));
  ASSERT_TRUE(view.IsEditMode());
  TIETextControl* control = view.TextEditor();
  // Focus requested for the view goes to the control.
  view.setFocus();
  EXPECT_EQ(view.window()->focusWidget(), control) << "the view passes its focus on";
  // Shift+Right selects "a", Ctrl+B makes it bold instead of triggering the action, and Delete
  // removes it, leaving "b" with the Delete action untouched.
  QTest::keyClick(control, Qt::Key_Right, Qt::ShiftModifier);
  QTest::keyClick(control, Qt::Key_B, Qt::ControlModifier);
  const TIEVObject& o = view.Obj(memo);
  EXPECT_TRUE(o.TextFormat[size_t(o.TextFormatRef[0])].style.contains(fsBold));
  QTest::keyClick(control, Qt::Key_Delete);
  EXPECT_EQ(triggered, 0);
  EXPECT_EQ(view.ObjText(memo), QStringLiteral("b"));
  view.CancelInteracts();
  QTest::keyClick(&view, Qt::Key_Delete);
  EXPECT_EQ(triggered, 1) << "outside editing the window's keys work";
}

TEST_F(TextEditWidgetTest, ADoubleClickOutsideAMemosTextStartsNoEditing) {
  doubleClick(at(150, 150));  // on the box's corner
  EXPECT_FALSE(view.IsEditMode());
  // A memo with TextEditable off is not edited even when double-clicked inside.
  view.SetObjTextEditable(memo, false);
  doubleClick(at(60, 50));
  EXPECT_FALSE(view.IsEditMode());
}

TEST_F(TextEditWidgetTest, AClickOutsideEndsEditingAndKeepsTheText) {
  doubleClick(at(60, 50));
  ASSERT_TRUE(view.IsEditMode());
  // Four characters are typed, so four format references remain after editing ends.
  QTest::keyClicks(view.TextEditor(), QStringLiteral("kept"));
  vectorialChanges = 0;
  // (180, 20) lies to the right of the memo's last column, 150.
  click(at(180, 20));
  EXPECT_FALSE(view.IsEditMode());
  EXPECT_FALSE(view.TextEditor()->isVisible());
  EXPECT_EQ(view.ObjText(memo), QStringLiteral("kept"));
  EXPECT_EQ(deactivated, 1);
  // Ending the edit reports one vectorial change and gives the focus back to the view.
  EXPECT_EQ(vectorialChanges, 1);
  EXPECT_EQ(view.Obj(memo).TextFormatRef.size(), 4u);
  EXPECT_EQ(view.window()->focusWidget(), &view);
}

TEST_F(TextEditWidgetTest, EscEndsEditingInTheEditorOrOnTheView) {
  for (bool onView : {false, true}) {
    doubleClick(at(60, 50));
    ASSERT_TRUE(view.IsEditMode());
    int seenKey = 0;
    // The handler is set after editing starts in each round. It sees Esc only when the key goes to
    // the editor; Esc on the view ends editing without passing through it.
    view.OnTextKeyDown = [&](void*, int& key, Qt::KeyboardModifiers) { seenKey = key; };
    keyTo(onView ? static_cast<QWidget*>(&view) : view.TextEditor(), Qt::Key_Escape);
    EXPECT_FALSE(view.IsEditMode()) << onView;
    EXPECT_EQ(seenKey, onView ? 0 : int(Qt::Key_Escape)) << onView;
  }
}

TEST_F(TextEditWidgetTest, F2EditsTheFirstSelectedObjectWhenItIsAnEditableMemo) {
  struct Case {
    std::vector<int> selection;
    bool editable;
    bool edits;
  };
  // Editing starts only when the first selected object is the memo and it is editable. With the
  // box first, with editing off, or with nothing selected, F2 does nothing.
  const Case cases[] = {
      {{memo}, true, true}, {{memo, box}, true, true}, {{box, memo}, true, false}, {{memo}, false, false}, {{}, true, false},
  };
  for (const Case& c : cases) {
    // Each case first ends any editing and clears the selection.
    view.CancelInteracts();
    view.UnSelAllObjects();
    for (int h : c.selection) view.AddSelObject(h);
    view.SetObjTextEditable(memo, c.editable);
    keyTo(&view, Qt::Key_F2);
    EXPECT_EQ(view.IsEditMode(), c.edits) << c.selection.size() << c.editable;
  }
}

TEST_F(TextEditWidgetTest, APlacedMemoIsEditedRightAwayWhenAsked) {
  // The array is indexed by editOnNew, so false is 0 and true is 1.
  int changesAfter[2] = {};
  for (bool editOnNew : {true, false}) {
    view.CancelInteracts();
    view.ObjEditOnNewText = editOnNew;
    view.SetMouseInteractVt({miPutMemo});
    vectorialChanges = 0;
    // A drag with the memo tool from (30, 100) to (90, 140) places a new memo as the last object.
    send(QEvent::MouseButtonPress, at(30, 100), Qt::LeftButton);
    send(QEvent::MouseMove, at(60, 120), Qt::LeftButton);
    send(QEvent::MouseMove, at(90, 140), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, at(90, 140), Qt::NoButton);
    const int placed = view.GetObjFromIndex(view.ObjectsCount() - 1);
    EXPECT_EQ(view.ObjKind(placed), iekMEMO);
    EXPECT_EQ(view.IsEditMode(), editOnNew);
    const int placedChanges = vectorialChanges;
    view.SetMouseInteractVt({miObjectSelect});  // a tool change ends editing
    EXPECT_FALSE(view.IsEditMode());
    EXPECT_EQ(vectorialChanges, placedChanges + (editOnNew ? 1 : 0)) << "the edited memo's change comes at the end";
    changesAfter[editOnNew] = vectorialChanges;
  }
  // With editing, the placement's change is reported only when editing ends, so both rounds end
  // with the same count.
  EXPECT_EQ(changesAfter[true], changesAfter[false]);
}

TEST_F(TextEditWidgetTest, TheFormatAtTheCursorIsReadAndSetThroughTheView) {
  // With no memo being edited, the info is empty and left-aligned, and setting it changes nothing.
  const std::unique_ptr<TIEMemoEditCharInfo> idle = view.MemoEditingGetCharInfo();
  EXPECT_TRUE(idle->Font.Name.isEmpty());
  EXPECT_EQ(idle->Align, iejLeft);
  view.MemoEditingSetCharInfo(TIEMemoEditCharInfo{TIEFont{QStringLiteral("DejaVu Serif"), -30}, iejRight});
  EXPECT_TRUE(view.Obj(memo).TextFormat.empty()) << "nothing changes outside editing";

  view.AddSelObject(memo);
  keyTo(&view, Qt::Key_F2);
  ASSERT_TRUE(view.IsEditMode());
  QTest::keyClicks(view.TextEditor(), QStringLiteral("one two"));
  // This selects characters 4 to 6, "two".
  editor().select(4, 7);
  std::unique_ptr<TIEMemoEditCharInfo> info = view.MemoEditingGetCharInfo();
  info->Font.Style.include(fsBold);
  info->Font.Color = 0xFF0000;  // blue
  view.MemoEditingSetCharInfo(*info);
  const TIEVObject& o = view.Obj(memo);
  for (int i = 0; i < 7; ++i)
    EXPECT_EQ(o.TextFormat[size_t(o.TextFormatRef[size_t(i)])].style.contains(fsBold), i >= 4) << i;
  EXPECT_EQ(view.MemoEditingGetCharInfo()->Font.Color, 0xFF0000u);
  // Home puts the cursor before the plain "o"; End puts it after the last blue character, so the
  // info there is blue and bold.
  keyTo(view.TextEditor(), Qt::Key_Home);
  EXPECT_NE(view.MemoEditingGetCharInfo()->Font.Color, 0xFF0000u);
  keyTo(view.TextEditor(), Qt::Key_End);
  EXPECT_EQ(view.MemoEditingGetCharInfo()->Font.Color, 0xFF0000u) << "after a blue character";
  EXPECT_TRUE(view.MemoEditingGetCharInfo()->Font.Style.contains(fsBold));

  // Alignment set with the cursor at the end reaches the record of character 0, outside the bold
  // selection.
  info->Align = iejCenter;
  view.MemoEditingSetCharInfo(*info);
  EXPECT_EQ(view.MemoEditingGetCharInfo()->Align, iejCenter);
  EXPECT_EQ(o.TextFormat[size_t(o.TextFormatRef[0])].align, iejCenter);
}

TEST_F(TextEditWidgetTest, RemovingTheEditedMemoEndsEditingFirst) {
  // Removing the memo, alone or with all objects, must end editing and hide the control. A new
  // memo is added for the next round because the old handle is gone.
  for (bool all : {false, true}) {
    view.AddSelObject(memo);
    keyTo(&view, Qt::Key_F2);
    ASSERT_TRUE(view.IsEditMode());
    if (all)
      view.RemoveAllObjects();
    else
      view.RemoveObject(memo);
    EXPECT_FALSE(view.IsEditMode());
    EXPECT_FALSE(view.TextEditor()->isVisible());
    memo = view.AddNewObject(iekMEMO, TRect{20, 20, 150, 80}, 0);
  }
}

TEST_F(TextEditWidgetTest, TheViewLeavesTheEditedMemoToTheEditor) {
  view.repaint();
  // The drawn count is compared outside and during editing: the memo being edited is left out of
  // the view's own drawing.
  const int drawnIdle = view.ObjDrawed();
  view.AddSelObject(memo);
  keyTo(&view, Qt::Key_F2);
  view.repaint();
  EXPECT_EQ(view.ObjDrawed(), drawnIdle - 1);
}

TEST_F(TextEditWidgetTest, AnAutoSizingMemoGrowsWhileTypingAndKeepsTheHeight) {
  view.SetObjTextAutoSize(memo, true);
  // With height 20 and autosize on, six Returns add lines and the control grows.
  view.SetObjHeight(memo, 20);
  view.AddSelObject(memo);
  keyTo(&view, Qt::Key_F2);
  const int startHeight = view.TextEditor()->height();
  for (int i = 0; i < 6; ++i) keyTo(view.TextEditor(), Qt::Key_Return);
  EXPECT_GT(view.TextEditor()->height(), startHeight);
  const int grown = editor().height();
  view.CancelInteracts();
  // Ending the edit writes the grown height back to the object.
  EXPECT_EQ(view.ObjHeight(memo), grown);
}

TEST_F(TextEditWidgetTest, TheMouseInTheEditorPlacesTheCursorAndSelectsAtTheViewsZoom) {
  // At 200 %, widget pixels inside the control are twice the memo's pixels, counted from the
  // memo's corner.
  view.SetZoom(200);
  view.SetObjText(memo, QStringLiteral("abcd efgh"));
  view.AddSelObject(memo);
  keyTo(&view, Qt::Key_F2);
  ASSERT_TRUE(view.IsEditMode());
  TIETextControl* control = view.TextEditor();
  int cursorMoves = 0;
  view.OnTextEditCursorMoved = [&](void*) { ++cursorMoves; };
  const std::vector<MemoCharBox>& boxes = editor().layout().chars();
  // Widget pixels of the left part of character pos, at 200 %.
  const auto onChar = [&](int pos) { return QPoint(2 * boxes[size_t(pos)].x + 1, 2 * boxes[size_t(pos)].top + 2); };
  // A press on character 2 puts the cursor before it.
  QTest::mousePress(control, Qt::LeftButton, {}, onChar(2));
  EXPECT_EQ(editor().cursor(), 2);
  // A move with no button changed but the left one held drags the selection from 2 to 6.
  QMouseEvent drag(QEvent::MouseMove, QPointF(onChar(6)), control->mapToGlobal(QPointF(onChar(6))), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(control, &drag);
  EXPECT_EQ(editor().selStart(), 2);
  EXPECT_EQ(editor().selStop(), 6);
  QTest::mouseRelease(control, Qt::LeftButton, {}, onChar(6));
  // Double-clicking inside "efgh" selects the word, 5 to 9.
  QTest::mouseDClick(control, Qt::LeftButton, {}, onChar(6));
  EXPECT_EQ(editor().selStart(), 5);
  EXPECT_EQ(editor().selStop(), 9);
  EXPECT_GE(cursorMoves, 3);
  const MemoCaret caret = editor().caret();
  // The input method's caret rectangle is the editor's caret doubled.
  EXPECT_EQ(imQuery(Qt::ImCursorRectangle).toRect().topLeft(), QPoint(2 * caret.x, 2 * caret.y));
  EXPECT_EQ(control->geometry().topLeft(), at(20, 20));
  // The memo is 131 pixels wide (columns 20 to 150), so the control is 262 at 200 %.
  EXPECT_EQ(control->width(), 2 * 131);
}

}  // namespace
}  // namespace vm::test
