// A view whose repaints can be counted, made on the shared test application.
#pragma once

#include <gtest/gtest.h>

#include "view/qt_app.h"
#include "vect/image_vect.h"

namespace vm::test {

class CountingVect : public TImageVect {
 public:
  int updates = 0;
  void Update() override {
    ++updates;
    TImageVect::Update();
  }
};

class VectTest : public ::testing::Test {
 protected:
  // Adds a box with the given ID (so a test can tell objects apart) and returns its handle.
  int addBox(int id) {
    view.SetObjKind(-1, iekBOX);
    view.SetObjID(-1, id);
    return view.AddNewObject();
  }
  // The application exists before the view is made.
  struct AppFirst {
    AppFirst() { qtApp(); }
  } app;
  CountingVect view;
};

}  // namespace vm::test
