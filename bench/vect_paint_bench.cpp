// Painting annotations: 1,000 lines with arrow heads, boxes, highlighters and ellipses over the
// 6000 x 4000 photo in a 1920 x 1080 annotation view, at the fitting zoom and at 300 %. Each
// zoom has three cases measured in the same run: the view painted with its objects, the same
// view with the objects hidden, and the objects alone drawn over an already painted buffer.
// Goal: the objects add less than the image costs to paint.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <memory>

#include "photo_like.h"
#include "vect/image_vect.h"

namespace vm {
namespace {

constexpr int kClientWidth = 1920;
constexpr int kClientHeight = 1080;
constexpr int kObjects = 1000;

QApplication& application() {
  static int argc = 1;
  static char name[] = "vm_bench";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  return *app;
}

// The view with the photo and its objects scattered over it, deterministically.
TImageVect& annotatedView() {
  static std::unique_ptr<TImageVect> view = [] {
    application();
    auto v = std::make_unique<TImageVect>();
    v->resize(kClientWidth, kClientHeight);
    v->show();
    v->IEBitmap()->Assign(bench::photoLike());
    v->Update();
    const TIEVObjectKind kinds[] = {iekLINE, iekBOX, iekELLIPSE, iekBOX};
    uint32_t seed = 7;
    const auto next = [&seed](int range) {
      seed = seed * 1103515245u + 12345u;
      return int((seed >> 8) % uint32_t(range));
    };
    for (int i = 0; i < kObjects; ++i) {
      const int x = next(bench::kPhotoWidth - 400), y = next(bench::kPhotoHeight - 300);
      const int kind = i % 4;
      const int h = v->AddNewObject(kinds[kind], {x, y, x + 40 + next(360), y + 30 + next(270)}, TColor(next(0xFFFFFF)), false);
      v->SetObjPenWidth(h, 1 + next(6));
      if (kind == 0) v->SetObjEndShape(h, iesOutArrow);
      if (kind == 2) v->SetObjBrushStyle(h, bsSolid);
      if (kind == 3) v->SetObjBoxHighlight(h, true);
    }
    return v;
  }();
  return *view;
}

void zoomTo(TImageVect& view, double zoom) {
  if (zoom > 0) {
    view.SetZoom(zoom);
    int mx, my;
    view.GetMaxViewXY(mx, my);
    view.SetViewXY(mx / 2, my / 2);
  } else {
    view.Fit();
  }
}

void BM_VectViewPaint(benchmark::State& state, double zoom, bool hidden) {
  TImageVect& view = annotatedView();
  zoomTo(view, zoom);
  view.AllObjectsHidden = hidden;
  TIEBitmap target;
  for (auto _ : state) {
    view.PaintToEx(target, nullptr, true, false);
    benchmark::DoNotOptimize(target.Scanline(0));
  }
  view.AllObjectsHidden = false;
}

void BM_VectObjectsAlone(benchmark::State& state, double zoom) {
  TImageVect& view = annotatedView();
  zoomTo(view, zoom);
  QImage buffer(kClientWidth, kClientHeight, QImage::Format_RGB32);
  buffer.fill(Qt::gray);
  for (auto _ : state) {
    static_cast<TImageView&>(view).LayerPainted(0, buffer, buffer.rect());  // public on the view
    benchmark::DoNotOptimize(buffer.bits());
  }
}

void registerAll() {
  for (const auto& [name, zoom] : {std::pair{"fit", 0.0}, std::pair{"300", 300.0}}) {
    benchmark::RegisterBenchmark((std::string("BM_VectViewPaint/objects/") + name).c_str(), BM_VectViewPaint, zoom, false)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("BM_VectViewPaint/hidden/") + name).c_str(), BM_VectViewPaint, zoom, true)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("BM_VectObjectsAlone/") + name).c_str(), BM_VectObjectsAlone, zoom)
        ->Unit(benchmark::kMillisecond);
  }
}

const int registered = (registerAll(), 0);

}  // namespace
}  // namespace vm
