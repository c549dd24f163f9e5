// Painting the image view: a 1920 x 1080 client over the 6000 x 4000 photo, with and without
// an alpha plane, at the fitting zoom, 100 %, 300 % and 1600 %; a scroll step and a zoom change.
// Each BM_ViewPaint case has a BM_QtDrawImage twin that paints the same visible area the
// obvious Qt way (QPainter::drawImage from a QImage, the chessboard filled first where it shows),
// so the ratio between them is measured in the same run. BM_ViewPaintProfiled paints the photo
// with a wide-gamut profile, through its display transform and without, in the same run, and from
// its display copy (the whole photo converted once); BM_DisplayCopy measures making that copy.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <lcms2.h>

#include "image/color_management.h"
#include "image/system_colors.h"
#include "photo_like.h"
#include "view/display_copy.h"
#include "view/view_geometry.h"
#include "view/view_renderer.h"

namespace vm {
namespace {

constexpr int kClientWidth = 1920;
constexpr int kClientHeight = 1080;

// The photo with an alpha plane: opaque in most places, see-through in bands.
const TIEBitmap& photoWithAlpha() {
  static const TIEBitmap bitmap = [] {
    TIEBitmap b;
    b.SetMinFileSize(INT64_MAX);
    b.Assign(bench::photoLike());
    TIEBitmap* alpha = b.AlphaChannel();
    for (int y = 0; y < b.Height(); ++y) {
      uint8_t* row = alpha->Scanline(y);
      for (int x = 0; x < b.Width(); ++x) row[x] = uint8_t((x / 300) % 3 == 0 ? 255 : (x + y) & 255);
    }
    return b;
  }();
  return bitmap;
}

// The same pixels as Qt would hold them: RGB32, or premultiplied ARGB32 with the alpha.
const QImage& qtImage(bool alpha) {
  static const QImage images[2] = {
      [] {
        const TIEBitmap& b = bench::photoLike();
        QImage image(b.Width(), b.Height(), QImage::Format_RGB32);
        for (int y = 0; y < b.Height(); ++y) {
          auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
          const TRGB* src = b.GetPPixels_ie24RGB(0, y);
          for (int x = 0; x < b.Width(); ++x) row[x] = qRgb(src[x].r, src[x].g, src[x].b);
        }
        return image;
      }(),
      [] {
        const TIEBitmap& b = photoWithAlpha();
        QImage image(b.Width(), b.Height(), QImage::Format_ARGB32);
        for (int y = 0; y < b.Height(); ++y) {
          auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
          const TRGB* src = b.GetPPixels_ie24RGB(0, y);
          const uint8_t* a = b.AlphaChannelOpt()->Scanline(y);
          for (int x = 0; x < b.Width(); ++x) row[x] = qRgba(src[x].r, src[x].g, src[x].b, a[x]);
        }
        return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
      }()};
  return images[alpha ? 1 : 0];
}

// 0 means the fitting zoom.
ViewGeometry viewAt(double zoom) {
  ViewGeometry g;
  g.setBorderWidth(0);
  g.setFitFrame(0, 0);
  g.setScrollBarExtent(0);
  g.setControlSize(kClientWidth, kClientHeight);
  g.setImageSize(bench::kPhotoWidth, bench::kPhotoHeight);
  g.setZoomNoUpdate(zoom > 0 ? zoom : g.idealZoom());
  g.update();
  int64_t mx, my;
  g.maxView(mx, my);
  g.setViewXY(mx / 2, my / 2);
  return g;
}

// The photo carrying a profile with wide (Adobe-RGB-like) primaries and gamma 2.2.
const TIEBitmap& profiledPhoto() {
  static const TIEBitmap bitmap = [] {
    TIEBitmap b;
    b.SetMinFileSize(INT64_MAX);
    b.Assign(bench::photoLike());
    const cmsCIExyY white{0.3127, 0.3290, 1.0};
    const cmsCIExyYTRIPLE primaries{{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}};
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
    cmsToneCurve* curves[3] = {gamma, gamma, gamma};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    std::vector<uint8_t> bytes(size);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    cmsFreeToneCurve(gamma);
    b.ColorProfile().LoadFromBuffer(bytes);
    return b;
  }();
  return bitmap;
}

// The profiled photo's transform to an sRGB display.
const DisplayTransform* profiledTransform() {
  static const std::shared_ptr<const DisplayTransform> transform = DisplayTransformFor(profiledPhoto(), {});
  return transform.get();
}

// The profiled photo converted once for an sRGB display, as the view keeps it.
const TIEBitmap& profiledCopy() {
  static const std::unique_ptr<TIEBitmap> copy = [] {
    std::unique_ptr<TIEBitmap> c = takeDisplayRows(profiledPhoto());
    const std::atomic<bool> never{false};
    if (c && profiledTransform()) convertDisplayRows(*c, *profiledTransform(), never);
    return c;
  }();
  return *copy;
}

RenderOptions chessboard(const DisplayTransform* transform = nullptr) {
  RenderOptions options;
  options.backgroundStyle = iebsChessboard;
  options.background = clBtnFace;
  options.transform = transform;
  return options;
}

RenderTarget targetOf(QImage& image) { return {image.bits(), image.bytesPerLine(), image.width(), image.height()}; }

void paintOurs(const TIEBitmap& bitmap, const ViewGeometry& g, QImage& buffer) {
  renderView(bitmap, g, chessboard(), targetOf(buffer), {0, 0, kClientWidth, kClientHeight});
}

// The Qt way: the chessboard as a tiled brush where it shows, then the visible part scaled.
void paintQt(const QImage& source, const ViewGeometry& g, QImage& buffer) {
  static const QBrush tiles = [] {
    const ViewBackground background(iebsChessboard, clBtnFace);
    QImage tile(2 * kChessboardSquare, 2 * kChessboardSquare, QImage::Format_RGB32);
    QPainter p(&tile);
    p.fillRect(0, 0, tile.width(), tile.height(), QColor::fromRgb(background.secondColor()));
    p.fillRect(0, 0, kChessboardSquare, kChessboardSquare, QColor::fromRgb(background.firstColor()));
    p.fillRect(kChessboardSquare, kChessboardSquare, kChessboardSquare, kChessboardSquare,
               QColor::fromRgb(background.firstColor()));
    return QBrush(tile);
  }();
  QPainter p(&buffer);
  const QRect shown(g.offsetX(), g.offsetY(), g.visibleWidth(), g.visibleHeight());
  if (source.hasAlphaChannel() || !shown.contains(buffer.rect())) p.fillRect(buffer.rect(), tiles);
  p.drawImage(QRectF(shown), source,
              QRectF(g.xAxis().firstVisible(), g.yAxis().firstVisible(), g.xAxis().visibleCount(),
                     g.yAxis().visibleCount()));
}

template <typename Paint>
void paintLoop(benchmark::State& state, double zoom, Paint paint) {
  const ViewGeometry g = viewAt(zoom);
  QImage buffer(kClientWidth, kClientHeight, QImage::Format_RGB32);
  for (auto _ : state) {
    paint(g, buffer);
    benchmark::DoNotOptimize(buffer.bits());
  }
  state.SetItemsProcessed(state.iterations() * int64_t(kClientWidth) * kClientHeight);
}

void BM_ViewPaint(benchmark::State& state, double zoom, bool alpha) {
  const TIEBitmap& bitmap = alpha ? photoWithAlpha() : bench::photoLike();
  paintLoop(state, zoom, [&](const ViewGeometry& g, QImage& buffer) { paintOurs(bitmap, g, buffer); });
}

enum class Profiled { raw, converted, copy };

void BM_ViewPaintProfiled(benchmark::State& state, double zoom, Profiled how) {
  if (how != Profiled::raw && !profiledTransform()) return state.SkipWithError("the profile gave no transform");
  const DisplayTransform* transform = how == Profiled::converted ? profiledTransform() : nullptr;
  // The copy is painted as the view paints it: no transform, the photo's alpha plane (none here).
  RenderOptions options = chessboard(transform);
  options.alphaSource = &profiledPhoto();
  const TIEBitmap& source = how == Profiled::copy ? profiledCopy() : profiledPhoto();
  paintLoop(state, zoom, [&](const ViewGeometry& g, QImage& buffer) {
    renderView(source, g, options, targetOf(buffer), {0, 0, kClientWidth, kClientHeight});
  });
}

// Making the copy of the 6000 x 4000 photo: taking its rows (on the view's thread) alone, and
// with their conversion (on the workers). Wall time, and the CPU time of all threads.
void BM_DisplayCopy(benchmark::State& state, bool convert) {
  const DisplayTransform* transform = profiledTransform();
  if (!transform) return state.SkipWithError("the profile gave no transform");
  const std::atomic<bool> never{false};
  for (auto _ : state) {
    std::unique_ptr<TIEBitmap> copy = takeDisplayRows(profiledPhoto());
    if (!copy) return state.SkipWithError("no memory for the copy");
    if (convert) convertDisplayRows(*copy, *transform, never);
    benchmark::DoNotOptimize(copy->Scanline(0));
  }
}

void BM_QtDrawImage(benchmark::State& state, double zoom, bool alpha) {
  const QImage& source = qtImage(alpha);
  paintLoop(state, zoom, [&](const ViewGeometry& g, QImage& buffer) { paintQt(source, g, buffer); });
}

// One arrow-key or wheel-sized scroll (24 pixels down, then back up), painted incrementally;
// and the same sideways, where the rows' pixels have to move; optionally of the profiled photo
// through its transform.
void BM_ViewScrollStep(benchmark::State& state, double zoom, bool sideways, bool converted) {
  const TIEBitmap& bitmap = converted ? profiledPhoto() : bench::photoLike();
  const RenderOptions options = chessboard(converted ? profiledTransform() : nullptr);
  ViewGeometry g = viewAt(zoom);
  QImage buffer(kClientWidth, kClientHeight, QImage::Format_RGB32);
  RenderTarget target = targetOf(buffer);
  renderView(bitmap, g, options, target, {0, 0, kClientWidth, kClientHeight});
  int step = 24;
  for (auto _ : state) {
    const int64_t beforeX = g.xAxis().snappedView(), beforeY = g.yAxis().snappedView();
    g.setViewXY(g.viewX() + (sideways ? step : 0), g.viewY() + (sideways ? 0 : step));
    if (!renderScrolled(bitmap, g, options, target, g.xAxis().snappedView() - beforeX,
                        g.yAxis().snappedView() - beforeY)) {
      target.rowOrigin = target.colOrigin = 0;
      renderView(bitmap, g, options, target, {0, 0, kClientWidth, kClientHeight});
    }
    step = -step;
    benchmark::DoNotOptimize(buffer.bits());
  }
}

void BM_QtScrollStep(benchmark::State& state, double zoom) {
  const QImage& source = qtImage(false);
  ViewGeometry g = viewAt(zoom);
  QImage buffer(kClientWidth, kClientHeight, QImage::Format_RGB32);
  int step = 24;
  for (auto _ : state) {
    g.setViewXY(g.viewX(), g.viewY() + step);
    paintQt(source, g, buffer);
    step = -step;
    benchmark::DoNotOptimize(buffer.bits());
  }
}

// One wheel notch in and out again: new geometry and tables, then a full paint.
template <typename Paint>
void zoomChange(benchmark::State& state, Paint paint) {
  ViewGeometry g = viewAt(100);
  QImage buffer(kClientWidth, kClientHeight, QImage::Format_RGB32);
  bool in = true;
  for (auto _ : state) {
    g.setZoomNoUpdate(in ? 108 : 100);
    g.update();
    g.update();
    paint(g, buffer);
    in = !in;
    benchmark::DoNotOptimize(buffer.bits());
  }
}

void BM_ViewZoomChange(benchmark::State& state) {
  zoomChange(state, [](const ViewGeometry& g, QImage& buffer) { paintOurs(bench::photoLike(), g, buffer); });
}

void BM_QtZoomChange(benchmark::State& state) {
  zoomChange(state, [](const ViewGeometry& g, QImage& buffer) { paintQt(qtImage(false), g, buffer); });
}

void registerAll() {
  const struct {
    const char* name;
    double zoom;
  } zooms[] = {{"fit", 0}, {"100", 100}, {"300", 300}, {"1600", 1600}};
  for (bool alpha : {false, true})
    for (const auto& z : zooms) {
      const std::string suffix = std::string(z.name) + (alpha ? "/alpha" : "");
      benchmark::RegisterBenchmark(("BM_ViewPaint/" + suffix).c_str(), BM_ViewPaint, z.zoom, alpha)->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(("BM_QtDrawImage/" + suffix).c_str(), BM_QtDrawImage, z.zoom, alpha)->Unit(benchmark::kMillisecond);
    }
  for (double zoom : {100.0, 300.0}) {
    const std::string suffix = std::to_string(int(zoom));
    benchmark::RegisterBenchmark(("BM_ViewScrollStep/" + suffix).c_str(), BM_ViewScrollStep, zoom, false, false)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_ViewScrollStepSideways/" + suffix).c_str(), BM_ViewScrollStep, zoom, true, false)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_QtScrollStep/" + suffix).c_str(), BM_QtScrollStep, zoom)->Unit(benchmark::kMillisecond);
  }
  const struct {
    const char* name;
    Profiled how;
  } profiled[] = {{"raw", Profiled::raw}, {"converted", Profiled::converted}, {"copy", Profiled::copy}};
  for (const auto& z : {zooms[0], zooms[1]})
    for (const auto& p : profiled)
      benchmark::RegisterBenchmark(("BM_ViewPaintProfiled/" + std::string(z.name) + "/" + p.name).c_str(),
                                   BM_ViewPaintProfiled, z.zoom, p.how)
          ->Unit(benchmark::kMillisecond);
  for (bool convert : {false, true})
    benchmark::RegisterBenchmark(convert ? "BM_DisplayCopyProfiled/whole" : "BM_DisplayCopyProfiled/rows", BM_DisplayCopy, convert)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MeasureProcessCPUTime();
  for (bool converted : {false, true})
    benchmark::RegisterBenchmark(("BM_ViewScrollStepProfiled/100" + std::string(converted ? "/converted" : "/raw")).c_str(),
                                 BM_ViewScrollStep, 100.0, false, converted)
        ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_ViewZoomChange", BM_ViewZoomChange)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_QtZoomChange", BM_QtZoomChange)->Unit(benchmark::kMillisecond);
}

const int registered = (registerAll(), 0);

}  // namespace
}  // namespace vm
