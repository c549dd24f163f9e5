// The object record: defaults of a new view's template, the reset that AddNewObject gives it,
// what a new object copies from the template, normalisation per kind, fonts and text.
#include <gtest/gtest.h>

#include "image/system_colors.h"
#include "vect_fixture.h"

namespace vm::test {
namespace {

using DefaultsTest = VectTest;

// Handle -1 is the view's template object. A new view starts it with these values, and it carries
// the view's Arial font with the pen colour clWindowText.
TEST_F(DefaultsTest, NewViewTemplateHasTheTableDefaultsAndTheViewFont) {
  const TIEVObject& t = view.Obj(-1);
  EXPECT_EQ((TRect{0, 0, 63, 63}), view.GetObjRect(-1));
  EXPECT_EQ(iekNONE, t.Kind);
  EXPECT_EQ(255, t.Transparency);
  EXPECT_EQ(10, t.ShapeWidth);
  EXPECT_EQ(20, t.ShapeHeight);
  EXPECT_EQ(bsClear, t.BrushStyle);
  EXPECT_EQ(0xFFFFFFu, t.BrushColor);
  EXPECT_EQ(bsSolid, t.MemoCharsBrushStyle);
  EXPECT_EQ(ielEnd, t.LabelPosition);
  EXPECT_EQ(ielRectangle, t.LabelBorder);
  EXPECT_EQ(-1, t.BitmapIdx);
  EXPECT_TRUE(t.FontLocked);
  EXPECT_TRUE(t.TextEditable);
  EXPECT_EQ(-10, t.CurvedCharRot);
  EXPECT_EQ(iertQuoteCenter, t.RulerType);
  EXPECT_EQ((TIEVStyle{ievsSelectable, ievsMoveable, ievsSizeable, ievsVisible}), t.Style);
  EXPECT_FALSE(t.softShadow.Enabled);
  EXPECT_EQ(50, t.AnglePoints[2].y);
  // The view's font is the template's font, and its colour the pen colour.
  ASSERT_TRUE(t.LogFont);
  EXPECT_EQ(QStringLiteral("Arial"), t.LogFont->FaceName);
  EXPECT_EQ(clWindowText, t.PenColor);
}

// AddNewObject(true) makes the object from the template and then resets some template fields. The
// reset pen colour is 0xFFFFFF, not the clWindowText that a new view starts with. ID,
// transparency, name and font are not reset.
TEST_F(DefaultsTest, AddingWithDefaultPropsResetsOnlyTheResetFields) {
  view.SetObjPenColor(-1, 0x0000FF);
  view.SetObjPenWidth(-1, 7);
  view.SetObjEndShape(-1, iesOutArrow);
  view.SetObjBrushStyle(-1, bsSolid);
  view.SetObjRect(-1, TRect{5, 6, 7, 8});
  view.SetObjGroupIndex(-1, 4);
  view.SetObjMemoMarginLeft(-1, 12.5);
  view.SetObjFontLocked(-1, false);
  view.SetObjID(-1, 77);
  view.SetObjTransparency(-1, 100);
  view.SetObjName(-1, "kept");
  view.SetObjFont(-1, TIEFont{QStringLiteral("Courier"), -19, {fsBold}, 0x0000FF});

  // The new object gets the values set above, taken before the reset.
  const int h = view.AddNewObject(true);

  // The new object is the template as it was.
  EXPECT_EQ(7, view.ObjPenWidth(h));
  EXPECT_EQ(iesOutArrow, view.ObjEndShape(h));
  EXPECT_EQ(4, view.ObjGroupIndex(h));
  // The template's reset fields are back at their defaults ...
  EXPECT_EQ(0xFFFFFFu, view.ObjPenColor(-1));
  EXPECT_EQ(1, view.ObjPenWidth(-1));
  EXPECT_EQ(iesNone, view.ObjEndShape(-1));
  EXPECT_EQ(bsClear, view.ObjBrushStyle(-1));
  EXPECT_EQ((TRect{0, 0, 63, 63}), view.GetObjRect(-1));
  EXPECT_EQ(0, view.ObjGroupIndex(-1));
  EXPECT_EQ(0.0, view.ObjMemoMarginLeft(-1));
  EXPECT_TRUE(view.ObjFontLocked(-1));
  // ... and the others keep their values.
  EXPECT_EQ(77, view.ObjID(-1));
  EXPECT_EQ(100, view.ObjTransparency(-1));
  EXPECT_EQ("kept", view.ObjName(-1));
  EXPECT_EQ(QStringLiteral("Courier"), view.ObjFontName(-1));
}

using CopyTest = VectTest;

// The memo owns its own text, font and name. Later changes to the template leave the memo's "ab",
// Arial at -19, blue pen and "memo" unchanged.
TEST_F(CopyTest, AMemoOwnsCopiesOfTheTemplatesTextFontAndName) {
  view.SetObjKind(-1, iekMEMO);
  view.SetObjFont(-1, TIEFont{QStringLiteral("Arial"), -19, {}, 0x0000FF});
  view.SetObjText(-1, QStringLiteral("ab"));
  view.SetObjName(-1, "memo");

  const int h = view.AddNewObject();
  view.SetObjText(-1, QStringLiteral("changed"));
  view.SetObjFont(-1, TIEFont{QStringLiteral("Courier"), -30, {fsItalic}, 0x00FF00});
  view.SetObjName(-1, "other");

  EXPECT_EQ(QStringLiteral("ab"), view.ObjText(h));
  EXPECT_EQ(QStringLiteral("Arial"), view.ObjFontName(h));
  EXPECT_EQ(-19, view.ObjFontHeight(h));
  EXPECT_EQ(0x0000FFu, view.ObjPenColor(h));
  EXPECT_EQ("memo", view.ObjName(h));
}

// A box takes no text, font, user data or picture from the template: BitmapIdx is -1. The template
// keeps its three bytes of user data.
TEST_F(CopyTest, AShapeTakesNoTextFontPictureOrUserDataFromTheTemplate) {
  view.SetObjText(-1, QStringLiteral("text"));
  view.SetObjUserData(-1, {1, 2, 3});
  view.SetObjKind(-1, iekBOX);
  const int h = view.AddNewObject();
  const TIEVObject& o = view.Obj(h);
  EXPECT_TRUE(o.Text.isEmpty());
  EXPECT_FALSE(o.LogFont);
  EXPECT_EQ(0, view.ObjUserDataLength(h));
  EXPECT_EQ(-1, o.BitmapIdx);
  // The template keeps what it had.
  EXPECT_EQ(3, view.ObjUserDataLength(-1));
}

// A box has no font. Switching it to a memo gives it a font equal to the template's. Switching on
// to text keeps the font it already has, including the height of -40.
TEST_F(CopyTest, KindsWithAFontGetACopyOfTheTemplatesFontWhenTheyHaveNone) {
  view.SetObjKind(-1, iekBOX);
  const int h = view.AddNewObject();
  ASSERT_FALSE(view.Obj(h).LogFont);
  view.SetObjKind(h, iekMEMO);
  ASSERT_TRUE(view.Obj(h).LogFont);
  EXPECT_EQ(*view.Obj(-1).LogFont, *view.Obj(h).LogFont);
  // A font it has already is kept.
  view.SetObjFontHeight(h, -40);
  view.SetObjKind(h, iekTEXT);
  EXPECT_EQ(-40, view.ObjFontHeight(h));
}

// keepsDirection marks the kinds whose rectangle keeps its drawn start and end points.
struct NormaliseCase {
  TIEVObjectKind kind;
  bool keepsDirection;
};

class NormaliseTest : public VectTest, public ::testing::WithParamInterface<NormaliseCase> {};

// The rectangle {50, 40, 10, 5} is drawn right to left and bottom to top. Kinds that don't keep
// direction swap it to {10, 5, 50, 40}. Width and height count both edges either way: 50 - 10 + 1
// = 41 and 40 - 5 + 1 = 36.
TEST_P(NormaliseTest, RightToLeftRectangleIsSwappedUnlessTheKindKeepsItsDirection) {
  const NormaliseCase c = GetParam();
  const TRect drawn{50, 40, 10, 5};
  const TRect expected = c.keepsDirection ? drawn : TRect{10, 5, 50, 40};
  // Through the template ...
  view.SetObjKind(-1, c.kind);
  view.SetObjRect(-1, drawn);
  EXPECT_EQ(expected, view.GetObjRect(view.AddNewObject()));
  EXPECT_EQ(drawn, view.GetObjRect(-1));  // the template is not normalised
  // ... and given with the kind.
  EXPECT_EQ(expected, view.GetObjRect(view.AddNewObject(c.kind, drawn, 0)));
  const int h = view.AddNewObject(c.kind, drawn, 0x123456);
  EXPECT_EQ(41, view.ObjWidth(h));
  EXPECT_EQ(36, view.ObjHeight(h));
}

INSTANTIATE_TEST_SUITE_P(Kinds, NormaliseTest,
                         ::testing::Values(NormaliseCase{iekLINE, true}, NormaliseCase{iekRULER, true},
                                           NormaliseCase{iekPOLYLINE, true}, NormaliseCase{iekLINELABEL, true},
                                           NormaliseCase{iekBOX, false}, NormaliseCase{iekELLIPSE, false},
                                           NormaliseCase{iekMEMO, false}, NormaliseCase{iekTEXT, false}));

// The fourth argument true also resets the template, so its pen colour goes back to 0xFFFFFF. The
// memo gets a font and the given pen colour.
TEST_F(VectTest, AddingWithAKindSetsKindRectangleAndPenColor) {
  const int h = view.AddNewObject(iekMEMO, TRect{1, 2, 30, 40}, 0xFF0000, true);
  EXPECT_EQ(iekMEMO, view.ObjKind(h));
  EXPECT_EQ(0xFF0000u, view.ObjPenColor(h));
  EXPECT_TRUE(view.Obj(h).LogFont);
  EXPECT_EQ(0xFFFFFFu, view.ObjPenColor(-1));  // the template was reset
}

using TextAndFontTest = VectTest;

// Every carriage return is removed, including a trailing one, so "a\r\nb\r" becomes "a\nb".
TEST_F(TextAndFontTest, SetObjTextDropsCarriageReturnsAndFormatting) {
  const int h = view.AddNewObject(iekMEMO, TRect{0, 0, 10, 10}, 0);
  view.SetObjText(h, QString::fromUtf16(u"a\r\nb\r"));
  EXPECT_EQ(QString::fromUtf16(u"a\nb"), view.ObjText(h));
}

// The font's colour becomes the object's pen colour, here blue replacing the white it was made
// with.
TEST_F(TextAndFontTest, SetObjFontTakesTheFontAndItsColourAsPenColor) {
  const int h = view.AddNewObject(iekBOX, TRect{0, 0, 10, 10}, 0xFFFFFF);
  const TColor blue = makeColor(0, 0, 255);
  view.SetObjFont(h, TIEFont{QStringLiteral("Arial"), -19, {fsBold, fsUnderline}, blue});
  EXPECT_EQ(blue, view.ObjPenColor(h));
  EXPECT_EQ(QStringLiteral("Arial"), view.ObjFontName(h));
  EXPECT_EQ(-19, view.ObjFontHeight(h));
  EXPECT_EQ((TFontStyles{fsBold, fsUnderline}), view.ObjFontStyles(h));
}

// A 40-character face name is cut to 31, leaving one slot of 32 for the record's terminator. This
// happens whether the name is set alone or with the whole font.
TEST_F(TextAndFontTest, FaceNamesKeepRoomForTheRecordsTerminator) {
  const QString longName(40, QChar('x'));
  view.SetObjFontName(-1, longName);
  EXPECT_EQ(31, view.ObjFontName(-1).size());
  view.SetObjFont(-1, TIEFont{longName, -11, {}, 0});
  EXPECT_EQ(31, view.ObjFontName(-1).size());
}

}  // namespace
}  // namespace vm::test
