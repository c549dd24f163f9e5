// The mouse on the annotation layer, driven through the interaction controller with client
// points (and, at the end, through real mouse events on the widget).
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include "vect_fixture.h"

namespace vm::test {
namespace {

constexpr auto kNone = Qt::NoModifier;

// Each test gets a 300 × 300 shown view holding a 200 × 200 white 24-bit bitmap at 100 % zoom. The
// helpers speak in bitmap pixels and convert them to client points through at().
class InteractionTest : public VectTest {
 protected:
  // The widget is shown and pending events are handled before the bitmap is allocated and the zoom
  // set.
  InteractionTest() {
    view.resize(300, 300);
    view.show();
    QApplication::processEvents();
    view.IEBitmap()->Allocate(200, 200, ie24RGB);
    view.IEBitmap()->Fill(0xFFFFFF);
    view.Update();
    view.SetZoom(100);
  }
  // The client point of bitmap pixel (x, y).
  QPoint at(int x, int y) const { return QPoint(view.XBmp2Scr(x), view.YBmp2Scr(y)); }
  // Interaction() is only available as a const reference. The cast lets the tests send press, move
  // and release calls straight to the controller.
  VectInteraction& mouse() { return const_cast<VectInteraction&>(view.Interaction()); }
  // A drag is a press, a move to the midpoint, a move to the end and a release, all with the same
  // modifiers.
  void drag(QPoint from, QPoint to, Qt::KeyboardModifiers mods = kNone) {
    mouse().buttonDown(from, mods, false);
    mouse().move((from + to) / 2, mods);
    mouse().move(to, mods);
    mouse().buttonUp(to, mods);
  }
  // A click is a press and a release at one point with no move in between.
  void click(QPoint p, Qt::KeyboardModifiers mods = kNone) {
    mouse().buttonDown(p, mods, false);
    mouse().buttonUp(p, mods);
  }
  // Places an object of the given kind and rectangle with pen colour 0 and a clear brush, and
  // returns its handle.
  int addShape(TIEVObjectKind kind, TRect r) {
    const int h = view.AddNewObject(kind, r, 0);
    view.SetObjBrushStyle(h, bsClear);
    return h;
  }
};

// resolveToolChange takes the current and asked tool bits and returns the tools to use, plus
// whether the view's own general modes are cleared. For example, asking 132 while 128 is active
// leaves 4 alone, and asking 12 over 8 also leaves 4. Asking 4 while 4 is active changes nothing,
// so the request stands as given and the general modes stay.
TEST(ToolChange, KeepsOneNewlyAskedToolAndSwitchesOffTheViewsOwnModes) {
  struct Case {
    uint64_t current, asked, result;
    bool clearsGeneral;
  };
  const Case cases[] = {
      {128, 132, 4, true},      // the arrow tool from the select tool: the line alone
      {4096, 128, 128, true},   // back to selecting
      {0, 8, 8, true},          // the box tool
      {0, 3, 1, false},         // measuring keeps the view's modes
      {0, 4 | 1 << 15, 4 | 1 << 15, true},  // the stamp flag rides along
      {8, 8 | 4, 4, true},
      {4, 4, 4, false},         // nothing new asked: kept as given
  };
  for (const Case& c : cases) {
    const ToolChange change = resolveToolChange(TIEMouseInteractVt::fromBits(c.current), TIEMouseInteractVt::fromBits(c.asked));
    EXPECT_EQ(change.tools.bits(), c.result) << c.current << " -> " << c.asked;
    EXPECT_EQ(change.clearsGeneral, c.clearsGeneral) << c.current << " -> " << c.asked;
  }
}

// The same rule applies through the view. Picking the line tool over the select tool leaves bits 4
// and switches off drag scrolling. Setting a general mode afterwards empties the tool bits.
TEST_F(InteractionTest, ToolsAndTheViewsOwnInteractionsTakeEachOthersPlace) {
  view.SetMouseInteractGeneral({miScroll});
  view.SetMouseInteractVt(TIEMouseInteractVt::fromBits(128));
  view.SetMouseInteractVt(TIEMouseInteractVt::fromBits(132));
  EXPECT_EQ(view.MouseInteractVt().bits(), 4u);
  EXPECT_TRUE(view.MouseInteractGeneral().empty()) << "drag scrolling is off";
  view.SetMouseInteractGeneral({miSelect});
  EXPECT_TRUE(view.MouseInteractVt().empty());
}

// A click places an object with its top-left corner at the click. The first one is 64 × 64 from
// the template's {0, 0, 63, 63}. Later ones take the previous object's extent: the drag made 30 ×
// 20, so a click at (5, 5) gives {5, 5, 35, 25}.
TEST_F(InteractionTest, AClickPlacesAnObjectOfThePreviousSizeAndADragSpansIt) {
  view.SetMouseInteractVt({miPutBox});
  click(at(10, 20));
  ASSERT_EQ(view.ObjectsCount(), 1);
  EXPECT_EQ(view.GetObjRect(0), (TRect{10, 20, 73, 83})) << "64 x 64 at first, top-left at the click";
  drag(at(100, 100), at(70, 80));
  EXPECT_EQ(view.GetObjRect(1), (TRect{70, 80, 100, 100})) << "normalised";
  click(at(5, 5));
  EXPECT_EQ(view.GetObjRect(2), (TRect{5, 5, 35, 25})) << "the size of the object made before";
  EXPECT_EQ(view.SelObjectsCount(), 1);
  EXPECT_EQ(view.SelObjects(0), 2) << "the new object is selected alone";

  // With centring on, the object is centred on the click. For example, (100, 100) with extent 30 ×
  // 20 gives {85, 90, 115, 110}.
  view.CenterNewObjects = true;
  click(at(100, 100));
  EXPECT_EQ(view.GetObjRect(3), (TRect{85, 90, 115, 110}));
}

// A line keeps its drawn direction, so its rectangle runs from the press (150, 40) to the release
// (20, 50). The vectorial-change callback already sees the new object in the count.
TEST_F(InteractionTest, AnArrowDraggedRightToLeftEndsWhereTheDragEnded) {
  view.SetMouseInteractVt({miPutLine});
  view.SetObjEndShape(-1, iesOutArrow);
  int created = -1, objectsAtLastChange = 0;
  view.OnNewObject = [&](void*, int h) { created = h; };
  view.OnVectorialChanged = [&](void*) { objectsAtLastChange = view.ObjectsCount(); };
  drag(at(150, 40), at(20, 50));
  ASSERT_EQ(created, 0);
  EXPECT_EQ(view.GetObjRect(0), (TRect{150, 40, 20, 50}));
  EXPECT_EQ(view.ObjEndShape(0), iesOutArrow);
  EXPECT_EQ(objectsAtLastChange, 1);
}

// With Ctrl, a drag of 90 across and 10 down snaps flat, so y2 equals y1. A drag of 40 by 35 snaps
// to 45 degrees at 40 by 40.
TEST_F(InteractionTest, ModifiersSnapLinesAndSquareBoxes) {
  view.SetMouseInteractVt({miPutLine});
  drag(at(10, 10), at(100, 20), Qt::ControlModifier);  // far more across than down: horizontal
  EXPECT_EQ(view.GetObjRect(0), (TRect{10, 10, 100, 10}));
  drag(at(10, 10), at(50, 45), Qt::ControlModifier);  // close to the diagonal: 45 degrees
  EXPECT_EQ(view.GetObjRect(1), (TRect{10, 10, 50, 50}));
  view.SetMouseInteractVt({miPutEllipse});
  // With Alt, the drag of 30 left and 10 up becomes a circle of side 30 toward the upper left,
  // giving {70, 70, 100, 100}.
  drag(at(100, 100), at(70, 90), Qt::AltModifier);
  EXPECT_EQ(view.GetObjRect(2), (TRect{70, 70, 100, 100})) << "a circle in the drag's direction";
}

// A plain click selects the nearest object even when the click is outside it. Shift adds an
// object, or removes one that is already selected, and each change fires the select or deselect
// callback in order. Handles a and b are 0 and 1.
TEST_F(InteractionTest, ClicksSelectTheNearestObjectAndShiftToggles) {
  const int a = addShape(iekBOX, {10, 10, 40, 40});
  const int b = addShape(iekBOX, {100, 100, 140, 140});
  view.SetMouseInteractVt({miObjectSelect});
  std::vector<std::string> events;
  view.OnUserSelectObject = [&](void*, int h) { events.push_back("select " + std::to_string(h)); };
  view.OnUserDeselectObject = [&](void*, int h) { events.push_back("deselect " + std::to_string(h)); };

  click(at(180, 180));  // far from both: the nearest
  EXPECT_EQ(view.SelObjectsCount(), 1);
  EXPECT_TRUE(view.IsSelObject(b));
  click(at(41, 25), Qt::ShiftModifier);
  EXPECT_TRUE(view.IsSelObject(a));
  EXPECT_TRUE(view.IsSelObject(b));
  // (141, 110) lies one pixel right of b's right edge and away from its grips, so it hits the
  // object rather than a grip.
  click(at(141, 110), Qt::ShiftModifier);  // between two grips
  EXPECT_FALSE(view.IsSelObject(b)) << "shift-click on a selected object unselects it";
  EXPECT_TRUE(view.IsSelObject(a));
  EXPECT_EQ(events, (std::vector<std::string>{"select 1", "select 0", "deselect 1"}));

  // With a limit of 5, no object is within reach of (180, 180). The click then leaves nothing
  // selected, a included.
  view.MaxSelectionDistance = 5;
  click(at(180, 180));
  EXPECT_EQ(view.SelObjectsCount(), 0) << "too far with a distance limit";
}

// The band from (10, 10) to (90, 90) covers all of the first box. The second box reaches x = 120,
// so it stays unselected.
TEST_F(InteractionTest, ARangeSelectsWhatItCoversEntirely) {
  const int inside = addShape(iekBOX, {20, 20, 50, 50});
  const int partly = addShape(iekBOX, {60, 20, 120, 50});
  view.SetMouseInteractVt({miObjectSelect});
  view.SelectOnMouseDown = false;  // the press itself selects nothing
  drag(at(10, 10), at(90, 90));
  EXPECT_TRUE(view.IsSelObject(inside));
  EXPECT_FALSE(view.IsSelObject(partly));
  EXPECT_FALSE(view.Interaction().rubberBand()) << "the band is gone after the release";
}

// The box spans 20 to 60 across, so (60, 30) is the middle of its right side and holds the right
// grip. Dragging it by (20, 5) moves only x2, from 60 to 80.
TEST_F(InteractionTest, GripsResizeTheirSideAndKeepTheRatioWithAlt) {
  const int h = addShape(iekBOX, {20, 20, 60, 40});
  view.SetMouseInteractVt({miObjectSelect});
  view.AddSelObject(h);
  EXPECT_EQ(mouse().gripAt(at(60, 30)), iegrRight);
  drag(at(60, 30), at(80, 35));
  EXPECT_EQ(view.GetObjRect(h), (TRect{20, 20, 80, 40})) << "only x2 moves";
  // With Alt, the width goes from 60 to 80 and the height follows the 60 : 20 ratio: 80 × 20 / 60
  // = 26.7, stored as 27, so y2 is 47.
  drag(at(80, 30), at(100, 30), Qt::AltModifier);
  EXPECT_EQ(view.GetObjRect(h), (TRect{20, 20, 100, 47})) << "height from the 60 : 20 ratio";

  std::vector<int> offsets;
  // The handler gets each translation offset by reference and sets the vertical one to 0. The drag
  // from (50, 47) to (60, 60) therefore moves the box only 10 across, giving {30, 20, 110, 47}.
  view.OnObjectMoveResize = [&](void*, int, TIEVGripping grip, int& ox, int& oy) {
    EXPECT_EQ(grip, iegrTranslation);
    offsets.push_back(ox);
    oy = 0;  // the handler keeps the object on its row
  };
  drag(at(50, 47), at(60, 60));
  EXPECT_EQ(view.GetObjRect(h), (TRect{30, 20, 110, 47}));
  EXPECT_FALSE(offsets.empty());
}

// The drag from (160, 190) to (260, 250) counts as ending at (200, 200), one past the last pixel
// 199. The box therefore moves only (40, 10) and reaches x = 230, beyond the image.
TEST_F(InteractionTest, ABoxDraggedPastTheEdgeLeavesTheImagePartly) {
  const int h = addShape(iekBOX, {150, 150, 190, 190});
  view.SetMouseInteractVt({miObjectSelect});
  view.AddSelObject(h);
  ASSERT_EQ(mouse().gripAt(at(160, 190)), iegrTranslation);
  drag(at(160, 190), at(260, 250));  // clamped one past the image's edge
  EXPECT_EQ(view.GetObjRect(h), (TRect{190, 160, 230, 200}));
}

// With automatic undo, a press and release on a grip without moving leaves the undo count
// unchanged. A real drag adds exactly one step.
TEST_F(InteractionTest, AnUndoStepIsDroppedWhenTheDragChangedNothing) {
  const int h = addShape(iekBOX, {20, 20, 60, 40});
  view.SetMouseInteractVt({miObjectSelect});
  view.ObjAutoUndo = true;
  const int before = view.Proc().UndoCount();
  click(at(60, 30));
  EXPECT_EQ(view.Proc().UndoCount(), before);
  drag(at(60, 30), at(70, 30));
  EXPECT_EQ(view.Proc().UndoCount(), before + 1);
  EXPECT_EQ(view.GetObjRect(h).Right, 70);
}

// At 200 % zoom, screen distances are halved into bitmap pixels. The limit of 4 allows 2 pixels,
// so a click 3 pixels right of x = 40 misses and one 2 pixels right hits.
TEST_F(InteractionTest, AtDoubleZoomTheDistanceLimitAndOffsetsAreInBitmapPixels) {
  view.SetZoom(200);
  view.SetViewXY(0, 0);
  const int h = addShape(iekBOX, {10, 10, 40, 40});
  view.SetMouseInteractVt({miObjectSelect});
  view.MaxSelectionDistance = 4;  // screen pixels: 2 bitmap pixels at 200 %
  click(at(43, 25));
  EXPECT_FALSE(view.IsSelObject(h));
  click(at(42, 25));
  EXPECT_TRUE(view.IsSelObject(h));
  // 21 screen pixels are 10.5 bitmap pixels, which truncate to 10, so the right edge moves from 40
  // to 50.
  drag(at(40, 25), at(40, 25) + QPoint(21, 0));
  EXPECT_EQ(view.GetObjRect(h).Right, 50) << "21 screen pixels are 10 bitmap pixels";
}

// Real mouse events on the widget: each tool places its kind (the memo opens for editing), a
// drag shows its rubber band in the paint pass, then the select tool moves and resizes.
TEST_F(InteractionTest, TheWidgetPlacesMovesAndResizesWithRealMouseEvents) {
  // Widget mouse events include the frame, so each client point is shifted by the frame width
  // before it is sent.
  const QPoint frame(view.FrameWidth(), view.FrameWidth());
  // The changed button is always Left. The held buttons are Left for press and move and none for
  // release.
  const auto send = [&](QEvent::Type type, QPoint client, Qt::MouseButtons buttons) {
    const QPointF p = QPointF(client + frame);
    QMouseEvent e(type, p, view.mapToGlobal(p), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(&view, &e);
  };
  const auto dragWidget = [&](QPoint from, QPoint to) {
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    send(QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
    send(QEvent::MouseMove, to, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::NoButton);
  };
  // Each entry gives the tool, the kind it creates, the shape of its rubber band and the drawn
  // rectangle. The memo's band is a box.
  struct Tool {
    TIEMouseInteractVtItems mode;
    TIEVObjectKind kind, band;
    TRect from;
  } tools[] = {
      {miPutLine, iekLINE, iekLINE, {150, 20, 110, 40}},
      {miPutBox, iekBOX, iekBOX, {10, 60, 60, 90}},
      {miPutEllipse, iekELLIPSE, iekELLIPSE, {30, 100, 90, 140}},
      {miPutMemo, iekMEMO, iekBOX, {100, 100, 180, 150}},
  };
  for (const Tool& t : tools) {
    view.SetMouseInteractVt({t.mode});
    const QPoint a = at(t.from.Left, t.from.Top), b = at(t.from.Right, t.from.Bottom);
    send(QEvent::MouseButtonPress, a, Qt::LeftButton);
    send(QEvent::MouseMove, b, Qt::LeftButton);
    ASSERT_TRUE(view.Interaction().rubberBand()) << t.kind;
    EXPECT_EQ(view.Interaction().rubberBand()->shape, t.band);
    // Grabbing the widget forces a paint pass while the band exists.
    view.grab();  // the band is painted over the frame
    send(QEvent::MouseButtonRelease, b, Qt::NoButton);
    // The newest object is the last index, and GetObjFromIndex turns that index into a handle.
    const int h = view.GetObjFromIndex(view.ObjectsCount() - 1);
    EXPECT_EQ(view.ObjKind(h), t.kind);
    TRect expected = t.from;
    // Every kind but the line is expected normalised to min/max corners. The line keeps {150, 20,
    // 110, 40} as drawn.
    if (t.kind != iekLINE) expected = {std::min(t.from.Left, t.from.Right), std::min(t.from.Top, t.from.Bottom),
                                       std::max(t.from.Left, t.from.Right), std::max(t.from.Top, t.from.Bottom)};
    EXPECT_EQ(view.GetObjRect(h), expected) << t.kind;
  }
  // The memo is placed last, so edit mode comes from it.
  EXPECT_TRUE(view.IsEditMode()) << "a placed memo opens for editing";
  view.SetMouseInteractVt({miObjectSelect});
  EXPECT_FALSE(view.IsEditMode()) << "a tool change ends it";

  // Index 1 is the box placed at {10, 60, 60, 90}. Dragging from (22, 60) by (10, -10) moves it to
  // {20, 50, 70, 80}. Its bottom-right grip then sits at (70, 80), and dragging that grip by (10,
  // 15) gives {20, 50, 80, 95}.
  const int box = view.GetObjFromIndex(1);
  dragWidget(at(22, 60), at(32, 50));  // on the box's upper side between its grips: selects, then moves it
  EXPECT_EQ(view.GetObjRect(box), (TRect{20, 50, 70, 80}));
  EXPECT_EQ(view.Interaction().gripAt(at(70, 80)), iegrBottomRight);
  dragWidget(at(70, 80), at(80, 95));
  EXPECT_EQ(view.GetObjRect(box), (TRect{20, 50, 80, 95}));
}

}  // namespace
}  // namespace vm::test
