/*
 * Parses the geometry options into closures that capture their parsed values, and runs them on a
 * bitmap in the order given. Values are checked in add, so a bad one is reported before any file
 * is read. applyAll stops at the first step that fails and puts its option in front of the reason.
 * The resize closures capture this and read filter_ only when they run, so the last --filter given
 * applies to every resize, including those added before it.
 */
#include "cli/convert_steps.h"

#include <charconv>
#include <cmath>

#include "image/global_settings.h"
#include "proc/bitmap_geometry.h"
#include "proc/resample_kernels.h"

namespace vm::cli {
namespace {

// Empty text is rejected. from_chars takes no leading '+', so "+5" fails; for double it accepts
// exponents, so "1e2" reads 100.
template <typename T>
std::optional<T> parseNumber(std::string_view text) {
  T value{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// "X,Y,W,H" with a corner inside the positive quarter and a positive size.
std::optional<TIERect> parseCrop(const std::string& value) {
  int64_t parts[4];
  size_t from = 0;
  for (int i = 0; i < 4; ++i) {
    // The fourth part runs to the end of the text, so "1,2,3,4,5" fails because "4,5" is not a
    // number.
    const size_t comma = i < 3 ? value.find(',', from) : value.size();
    if (comma == std::string::npos) return std::nullopt;
    auto n = parseNumber<int>(std::string_view(value).substr(from, comma - from));
    if (!n) return std::nullopt;
    parts[i] = *n;
    from = comma + 1;
  }
  if (parts[0] < 0 || parts[1] < 0 || parts[2] < 1 || parts[3] < 1) return std::nullopt;
  // Rectangles running past the image are clipped; keep the corners representable.
  const auto clip = [](int64_t v) { return int(std::min<int64_t>(v, INT32_MAX)); };
  // The sums are taken in 64 bits: X = 10 with W = INT32_MAX gives a right edge of INT32_MAX
  // instead of an overflow.
  return TIERect{int(parts[0]), int(parts[1]), clip(parts[0] + parts[2]), clip(parts[1] + parts[3])};
}

// "WxH" (a missing side follows the other by the image's ratio, 0 keeps it), "W", or "P%".
struct ResizeRequest {
  double percent = 0;  // > 0 for "P%"
  // -1 marks a side that was not given.
  int width = -1, height = -1;
};

std::optional<ResizeRequest> parseResize(const std::string& value) {
  ResizeRequest r;
  if (value.ends_with('%')) {
    auto p = parseNumber<double>(std::string_view(value).substr(0, value.size() - 1));
    // !(*p > 0) also rejects NaN, and isfinite rejects infinity.
    if (!p || !(*p > 0) || !std::isfinite(*p)) return std::nullopt;
    r.percent = *p;
    return r;
  }
  const size_t x = value.find('x');
  const std::string w = value.substr(0, x), h = x == std::string::npos ? "" : value.substr(x + 1);
  // A side that does not parse becomes -2, which fails the check below. "640" gives 640 x -1,
  // "x480" gives -1 x 480, "0x480" gives 0 x 480, and "x" alone fails because both sides are
  // missing.
  if (!w.empty()) r.width = parseNumber<int>(w).value_or(-2);
  if (!h.empty()) r.height = parseNumber<int>(h).value_or(-2);
  if (r.width < -1 || r.height < -1 || (r.width == -1 && r.height == -1)) return std::nullopt;
  return r;
}

std::optional<std::string> resize(TIEBitmap& bitmap, const ResizeRequest& r, TResampleFilter filter) {
  int w = r.width, h = r.height;
  if (r.percent > 0) {
    // Each side scaled and rounded, never below one pixel.
    const double sw = std::nearbyint(bitmap.Width() * r.percent / 100), sh = std::nearbyint(bitmap.Height() * r.percent / 100);
    // The check happens on the double, before the cast to int could overflow.
    if (sw > INT32_MAX || sh > INT32_MAX) return "the new size is beyond the pixel limit";
    w = std::max(1, int(sw));
    h = std::max(1, int(sh));
  }
  // The -1 of a missing side and a given 0 are passed on to Resample as they are.
  if (!Resample(bitmap, w, h, filter)) return "the new size is beyond the pixel limit";
  return std::nullopt;
}

}  // namespace

// The default filter is read once, when the list is built.
ConvertSteps::ConvertSteps() : filter_(IEGlobalSettings().DefaultResampleFilter) {}

bool ConvertSteps::takes(const std::string& option) {
  return option == "--rotate" || option == "--flip" || option == "--crop" || option == "--resize" ||
         option == "--filter";
}

std::optional<std::string> ConvertSteps::add(const std::string& option, const std::string& value) {
  if (option == "--filter") {
    const auto filter = resampleFilterFromName(value);
    if (!filter) return "--filter needs a filter name such as lanczos3, mitchell or fastlinear";
    filter_ = *filter;
  } else if (option == "--rotate") {
    const auto degrees = parseNumber<double>(value);
    if (!degrees || !std::isfinite(*degrees)) return "--rotate needs an angle in degrees";
    // Positive angles turn clockwise here; the engine counts counter-clockwise.
    steps_.push_back({option, [angle = -*degrees](TIEBitmap& b) -> std::optional<std::string> {
                        // For example, --rotate 90 reaches RotateEx as -90. Antialiasing follows
                        // the global setting as it stands when the step runs.
                        if (RotateEx(b, angle, IEGlobalSettings().DefaultRotateAntiAlias, 0)) return std::nullopt;
                        return "the rotated image is beyond the pixel limit";
                      }});
  } else if (option == "--flip") {
    if (value != "h" && value != "v") return "--flip needs h or v";
    const TFlipDir dir = value == "h" ? fdHorizontal : fdVertical;
    steps_.push_back({option, [dir](TIEBitmap& b) -> std::optional<std::string> {
                        Flip(b, dir);
                        return std::nullopt;
                      }});
  } else if (option == "--crop") {
    const auto rect = parseCrop(value);
    if (!rect) return "--crop needs X,Y,W,H with a positive width and height";
    steps_.push_back({option, [rect = *rect](TIEBitmap& b) -> std::optional<std::string> {
                        if (Crop(b, rect)) return std::nullopt;
                        return "the crop rectangle lies outside the image";
                      }});
  } else if (option == "--resize") {
    const auto request = parseResize(value);
    if (!request) return "--resize needs WxH, W, xH or a percentage such as 50%";
    // This closure captures this, so the list must outlive its steps and cannot be copied, which
    // the deleted copy operations ensure.
    steps_.push_back({option, [this, request = *request](TIEBitmap& b) { return resize(b, request, filter_); }});
  }
  // An option that is none of the five adds nothing and reports no error. runConvert calls add
  // only for options that takes accepts.
  return std::nullopt;
}

std::optional<std::string> ConvertSteps::applyAll(TIEBitmap& bitmap) const {
  for (const ConvertStep& step : steps_)
    if (auto why = step.apply(bitmap)) return step.option + ": " + *why;
  return std::nullopt;
}

}  // namespace vm::cli
