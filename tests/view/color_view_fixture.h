// The fixture of the colour-managed view tests: a shown 400 x 300 client over a chessboard,
// with the program's display setting sRGB and restored afterwards.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "image/system_colors.h"
#include "qt_app.h"
#include "view/display_color.h"
#include "view/image_view.h"

namespace vm::test {

class ColorViewFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    qtApp();
    saved = displayColor();
    setDisplayColor({});
    view = std::make_unique<TImageView>();
    view->resize(402, 302);  // a 400 x 300 client inside the one-pixel border
    view->SetBackground(clBtnFace);
    view->SetBackgroundStyle(iebsChessboard);
    view->show();
  }
  void TearDown() override {
    view.reset();
    setDisplayColor(saved);
  }

  void load(const TIEBitmap& bitmap) {
    view->IEBitmap()->Assign(bitmap);
    view->SetUpdateReason(ieurIO);
    view->Update();
    view->ImageChange(0);
  }
  static std::vector<uint8_t> pixelsOf(const TIEBitmap& bitmap) {
    std::vector<uint8_t> bytes;
    for (int y = 0; y < bitmap.Height(); ++y) bytes.insert(bytes.end(), bitmap.Scanline(y), bitmap.Scanline(y) + bitmap.RowLen());
    return bytes;
  }

  DisplayColor saved;
  std::unique_ptr<TImageView> view;
};

}  // namespace vm::test
