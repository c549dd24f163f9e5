// Fixtures of the drawing tests: a 60 x 60 blue bitmap to merge objects into, and a view at
// 200 % over a black 50 x 50 image. Antialiasing is off so that pixels are exact.
#pragma once

#include <QApplication>

#include "image/bitmap.h"
#include "vect/vect_fixture.h"

namespace vm::test {

constexpr TColor kRed = makeColor(255, 0, 0);
constexpr TColor kGreen = makeColor(0, 255, 0);
constexpr TColor kBlue = makeColor(0, 0, 255);
constexpr TColor kBlack = 0;

inline TColor at(const TIEBitmap& b, int x, int y) { return rgbToColor(b.GetPixels(x, y)); }

class RenderTest : public test::VectTest {
 protected:
  RenderTest() {
    view.ObjAntialias = false;
    canvas.Allocate(60, 60, ie24RGB);
    canvas.Fill(kBlue);
  }
  // An object with a 1-pixel red pen and no fill; returns its handle.
  int add(TIEVObjectKind kind, TRect r) {
    const int h = view.AddNewObject(kind, r, kRed);
    view.SetObjBrushStyle(h, bsClear);
    return h;
  }
  void draw() { view.DrawObjectsToBitmap(canvas, true, false); }

  TIEBitmap canvas;
};

class ViewPaintTest : public RenderTest {
 protected:
  ViewPaintTest() {
    view.resize(300, 300);
    view.show();
    QApplication::processEvents();
    TIEBitmap& image = *view.IEBitmap();
    image.Allocate(50, 50, ie24RGB);
    image.Fill(kBlack);
    view.Update();
    view.SetZoom(200);
  }
  TIEBitmap painted() {
    TIEBitmap out;
    view.PaintToEx(out, nullptr, true, true);
    return out;
  }
};

}  // namespace vm::test
