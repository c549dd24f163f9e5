// Selection and groups.
#include <gtest/gtest.h>

#include "vect_fixture.h"

namespace vm::test {
namespace {

using SelectionTest = VectTest;

TEST_F(SelectionTest, SelectionKeepsItsOrderAndAnswersMinusOneOutsideIt) {
  for (int id = 0; id < 3; ++id) addBox(id);
  int events = 0;
  view.OnSelectObject = [&](void*) { ++events; };
  // AddSelObject appends in call order and raises OnSelectObject only when the selection changes,
  // so re-adding 2 fires no event.
  view.AddSelObject(2);
  view.AddSelObject(0);
  view.AddSelObject(2);  // already selected: nothing happens
  EXPECT_EQ(2, events);
  EXPECT_EQ(2, view.SelObjectsCount());
  EXPECT_EQ(2, view.SelObjects(0));
  EXPECT_EQ(0, view.SelObjects(1));
  // Any position outside 0..count-1 answers -1 rather than raising.
  EXPECT_EQ(-1, view.SelObjects(-1));
  EXPECT_EQ(-1, view.SelObjects(view.SelObjectsCount()));
  EXPECT_TRUE(view.IsSelObject(0));
  EXPECT_FALSE(view.IsSelObject(1));
}

TEST_F(SelectionTest, RemovingSelectedFromTheLastPositionDownEmptiesTheSelection) {
  for (int id = 0; id < 4; ++id) addBox(id);
  view.AddSelObject(1);
  view.AddSelObject(3);
  view.AddSelObject(0);
  // Removing a selected object also removes it from the selection. Going from the last position
  // down keeps the lower positions valid; handles 1, 3 and 0 go and 2 is left.
  for (int k = view.SelObjectsCount() - 1; k >= 0; --k) view.RemoveObject(view.SelObjects(k));
  EXPECT_EQ(0, view.SelObjectsCount());
  EXPECT_EQ(1, view.ObjectsCount());
  EXPECT_EQ(2, view.GetObjFromIndex(0));
}

TEST_F(SelectionTest, SelectAllAndUnselectAllRaiseTheEventAndRepaint) {
  for (int id = 0; id < 3; ++id) addBox(id);
  int events = 0;
  view.OnSelectObject = [&](void*) { ++events; };
  view.updates = 0;
  view.SelAllObjects();
  EXPECT_EQ(3, view.SelObjectsCount());
  view.UnSelAllObjects();
  EXPECT_EQ(0, view.SelObjectsCount());
  // Selecting all and unselecting all each raise one event and one repaint, not one per object.
  EXPECT_EQ(2, events);
  EXPECT_EQ(2, view.updates);
}

TEST_F(SelectionTest, GroupIndexIsAboveEveryOneInUseAndAtLeast1000) {
  for (int id = 0; id < 4; ++id) addBox(id);
  view.AddSelObject(0);
  view.AddSelObject(1);
  // The new group index is above every index in use and at least 1000: 1000 first, and 1501 once
  // 1500 is taken.
  view.GroupObjects(true);
  EXPECT_EQ(1000, view.ObjGroupIndex(0));
  EXPECT_EQ(1000, view.ObjGroupIndex(1));
  EXPECT_EQ(0, view.ObjGroupIndex(2));
  view.SetObjGroupIndex(3, 1500);
  view.UnSelAllObjects();
  view.AddSelObject(2);
  view.GroupObjects(true);
  EXPECT_EQ(1501, view.ObjGroupIndex(2));
  // With false, ungrouping clears the index of all four objects, not only the selected one.
  view.UngroupObjects(false);
  for (int h = 0; h < 4; ++h) EXPECT_EQ(0, view.ObjGroupIndex(h));
}

TEST_F(SelectionTest, SelectingOneMemberSelectsItsSelectableGroup) {
  for (int id = 0; id < 4; ++id) addBox(id);
  for (int h : {0, 2, 3}) view.SetObjGroupIndex(h, 1000);
  view.SetObjStyle(3, TIEVStyle{ievsVisible});  // not selectable
  // Selecting one member pulls in every selectable member of group 1000, here 0 and 2, but not 3,
  // which lacks ievsSelectable.
  view.AddSelObject(2);
  EXPECT_EQ(2, view.SelObjectsCount());
  EXPECT_TRUE(view.IsSelObject(0));
  EXPECT_TRUE(view.IsSelObject(2));
  EXPECT_FALSE(view.IsSelObject(3));
  // Unselecting one member unselects its whole group.
  view.UnSelObject(0);
  EXPECT_EQ(0, view.SelObjectsCount());
}

}  // namespace
}  // namespace vm::test
