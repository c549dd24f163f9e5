// The resampling dispatch: which resampler serves a filter and a pixel format, the alpha
// plane's own resampling, and the size rule.
#include <cmath>
#include <limits>

#include "image/checked_size.h"
#include "image/global_settings.h"
#include "proc/bitmap_geometry.h"
#include "proc/point_resample.h"
#include "proc/resample_kernels.h"
#include "proc/separable.h"

namespace vm {
namespace {

bool isSmoothingFormat(TIEPixelFormat f) { return f == ie24RGB || f == ie8g || f == ie48RGB || f == ie16g; }

// A filter for the convolution, fast linear and projection steps: the default filter when the
// one asked for does not serve the format.
TResampleFilter fallbackFilter() {
  const TResampleFilter f = ownFilterFor(IEGlobalSettings().DefaultResampleFilter);
  return isConvolutionFilter(f) || f == rfFastLinear || f == rfProjectBW || f == rfProjectWB ? f : rfFastLinear;
}

// Single-channel planes (ie8g, ie16g, alpha): the convolution for its filters, the
// interpolating resampler for rfBilinear/rfBicubic, fast linear for everything else.
bool resamplePlane(const TIEBitmap& src, TIEBitmap& dst, int w, int h, TResampleFilter filter, RowProgress* progress) {
  const int W = src.Width(), H = src.Height();
  const bool fastLinear = !isConvolutionFilter(filter) && filter != rfBilinear && filter != rfBicubic;
  // The rows of both passes count; fast linear reports the index of the row just done.
  if (progress) progress->measure(double(H) + h + 0.5, fastLinear ? RowProgress::ByIndex : RowProgress::ByCount);
  if (isConvolutionFilter(filter))
    resampleSeparable(src, dst, convolutionAxis(W, w, filter), convolutionAxis(H, h, filter), progress);
  else if (!fastLinear)
    resampleSeparable(src, dst, smoothingAxis(W, w, filter == rfBicubic), smoothingAxis(H, h, filter == rfBicubic),
                      progress);
  else
    resampleSeparable(src, dst, fastLinearAxis(W, w, FastLinearAxis::Columns), fastLinearAxis(H, h, FastLinearAxis::Rows),
                      progress);
  return !dst.IsEmpty();
}

// Filters 1 to 8, fast linear and the projections on a 24-bit (or grey) working copy.
bool resampleWorking(const TIEBitmap& work, TIEBitmap& dst, int w, int h, TResampleFilter filter, RowProgress* progress) {
  if (filter == rfProjectBW || filter == rfProjectWB) {
    return projectToBilevel(work, dst, w, h, filter == rfProjectBW, progress);
  }
  return resamplePlane(work, dst, w, h, isConvolutionFilter(filter) ? filter : rfFastLinear, progress);
}

// A working copy of src in `format` without its alpha plane.
TIEBitmap convertedCopy(const TIEBitmap& src, TIEPixelFormat format) {
  TIEBitmap copy;
  copy.SetMinFileSize(src.MinFileSize());
  copy.AssignImage(src);
  copy.SetPixelFormat(format);
  return copy;
}

bool filteredResample(const TIEBitmap& src, TIEBitmap& dst, int w, int h, TResampleFilter filter,
                      RowProgress* progress) {
  if (src.Width() == 1 && src.Height() == 1) return nearestStretch(src, dst, w, h, progress);
  if (filter == rfBilinear || filter == rfBicubic) {
    if (isSmoothingFormat(src.PixelFormat())) return resamplePlane(src, dst, w, h, filter, progress);
    filter = fallbackFilter();
  }
  if (src.PixelFormat() == ie8g || src.PixelFormat() == ie16g) {
    return resamplePlane(src, dst, w, h, filter, progress);
  }
  if (src.PixelFormat() == ie24RGB) return resampleWorking(src, dst, w, h, filter, progress);
  return resampleWorking(convertedCopy(src, ie24RGB), dst, w, h, filter, progress);
}

// One-bit sources are worked as grey 0/255: projections stay one-bit, the other filters give
// grey levels delivered as ie24RGB.
bool oneBitResample(const TIEBitmap& src, TIEBitmap& dst, int w, int h, TResampleFilter filter, RowProgress* progress) {
  const TIEBitmap grey = convertedCopy(src, ie8g);
  if (filter == rfBilinear || filter == rfBicubic) filter = rfFastLinear;
  if (!resampleWorking(grey, dst, w, h, filter, progress)) return false;
  if (dst.PixelFormat() == ie8g) dst.SetPixelFormat(ie24RGB);
  return true;
}

bool resampleDispatch(const TIEBitmap& src, TIEBitmap& dst, int w, int h, TResampleFilter filter,
                      const ProgressFn& progress) {
  filter = ownFilterFor(filter);
  RowProgress rows(h, progress);
  bool ok;
  if (filter == rfNone) {
    ok = nearestStretch(src, dst, w, h, &rows);
  } else if (src.PixelFormat() == ie1g) {
    ok = oneBitResample(src, dst, w, h, filter, &rows);
  } else {
    ok = filteredResample(src, dst, w, h, filter, &rows);
  }
  const TIEBitmap* alpha = src.AlphaChannelOpt();
  if (!ok || !alpha) return ok;
  auto resized = std::make_unique<TIEBitmap>();
  if (filter == rfNone ? !nearestStretch(*alpha, *resized, w, h, nullptr)
                       : !resamplePlane(*alpha, *resized, w, h, filter, nullptr))
    return false;
  resized->SetFull(alpha->Full());
  dst.ReplaceAlphaChannel(std::move(resized));
  return true;
}

}  // namespace

std::optional<ResampleSize> ResampleSizeRule(int SourceWidth, int SourceHeight, int Width, int Height,
                                             bool MaintainAspectRatio) {
  const int64_t W = SourceWidth, H = SourceHeight;
  if (W < 1 || H < 1) return std::nullopt;
  MaintainAspectRatio = MaintainAspectRatio && Width >= 1 && Height >= 1;
  if (Width < 0 && Height < 0) return std::nullopt;
  // A side given as 0 keeps the source's, a negative one other than -1 is its magnitude.
  auto plain = [](int64_t requested, int64_t source) { return requested == 0 ? source : std::abs(requested); };
  int64_t w = Width == -1 ? plain(Height, H) * W / H : plain(Width, W);
  w = std::max<int64_t>(w, 1);
  int64_t h = Height == -1 ? w * H / W : plain(Height, H);
  h = std::max<int64_t>(h, 1);
  if (MaintainAspectRatio) {
    const double scale = double(W) / double(w) <= double(H) / double(h) ? double(h) / double(H) : double(w) / double(W);
    w = std::max<int64_t>(int64_t(std::nearbyint(double(W) * scale)), 1);
    h = std::max<int64_t>(int64_t(std::nearbyint(double(H) * scale)), 1);
  }
  if (w > std::numeric_limits<int>::max() || h > std::numeric_limits<int>::max() || !withinPixelBudget(w, h))
    return std::nullopt;
  return ResampleSize{int(w), int(h)};
}

bool ResampleTo(const TIEBitmap& Source, TIEBitmap& Target, int TargetWidth, int TargetHeight,
                TResampleFilter FilterType, bool MaintainAspectRatio, const ProgressFn& progress) {
  if (Source.IsEmpty()) return false;
  const auto size = ResampleSizeRule(Source.Width(), Source.Height(), TargetWidth, TargetHeight, MaintainAspectRatio);
  if (!size) return false;
  TIEBitmap result;
  if (size->width == Source.Width() && size->height == Source.Height()) {
    result.Assign(Source);
  } else if (!resampleDispatch(Source, result, size->width, size->height, FilterType, progress)) {
    return false;
  }
  Target.Assign(std::move(result));
  return true;
}

bool Resample(TIEBitmap& Bitmap, int NewWidth, int NewHeight, TResampleFilter FilterType, bool MaintainAspectRatio,
              bool ShrinkOnly, const ProgressFn& progress) {
  if (Bitmap.IsEmpty() || (NewWidth == Bitmap.Width() && NewHeight == Bitmap.Height())) return true;
  const auto size = ResampleSizeRule(Bitmap.Width(), Bitmap.Height(), NewWidth, NewHeight, MaintainAspectRatio);
  if (!size) return false;
  if (ShrinkOnly && !(size->width < Bitmap.Width() && size->height < Bitmap.Height())) {
    Bitmap.Changed();
    return true;
  }
  return ResampleTo(Bitmap, Bitmap, size->width, size->height, FilterType, false, progress);
}

bool Resample(TIEBitmap& Bitmap, double ScaleBy, TResampleFilter FilterType) {
  if (Bitmap.IsEmpty() || ScaleBy == 0 || !std::isfinite(ScaleBy)) return true;
  const double w = std::nearbyint(ScaleBy * Bitmap.Width()), h = std::nearbyint(ScaleBy * Bitmap.Height());
  if (!(std::fabs(w) <= std::numeric_limits<int>::max() && std::fabs(h) <= std::numeric_limits<int>::max())) return false;
  return Resample(Bitmap, int(w), int(h), FilterType);
}

void SyncAlphaChannel(TIEBitmap& Bitmap, bool AntiAlias) {
  TIEBitmap* alpha = Bitmap.AlphaChannelOpt();
  if (!alpha || Bitmap.IsEmpty()) return;
  if (alpha->PixelFormat() != ie8g) alpha->SetPixelFormat(ie8g);
  if (alpha->Width() == Bitmap.Width() && alpha->Height() == Bitmap.Height()) return;
  TIEBitmap resized;
  const TResampleFilter filter = AntiAlias ? IEGlobalSettings().DefaultResampleFilter : rfNone;
  if (alpha->IsEmpty() || !ResampleTo(*alpha, resized, Bitmap.Width(), Bitmap.Height(), filter)) {
    // A plane that cannot be resampled is dropped rather than left at a size it does not match.
    Bitmap.RemoveAlphaChannel();
    return;
  }
  if (resized.PixelFormat() != ie8g) resized.SetPixelFormat(ie8g);
  alpha->Assign(std::move(resized));
  Bitmap.Changed();
}

}  // namespace vm
