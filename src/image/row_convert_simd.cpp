// Division by 100 is a multiply-high by 5243 and a shift by 3 (5243 / 2^19 = 0.0100002), exact
// for every sum up to 25500 (the weights' sum of at most 100 times 255): the error stays below
// 0.006 while a quotient's fraction never exceeds 0.99.
#include "image/row_convert_simd.h"

#undef HWY_TARGET_INCLUDE
// Highway's foreach_target includes this file again for each instruction set, and this macro names
// the file to include.
#define HWY_TARGET_INCLUDE "image/row_convert_simd.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep
#include "hwy/highway.h"

// Code between the BEFORE and AFTER markers is compiled once per target inside its own namespace.
HWY_BEFORE_NAMESPACE();
namespace vm {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

void SwapRedBlue(const uint8_t* src, uint8_t* dst, int width) {
  const hn::ScalableTag<uint8_t> d;
  const int lanes = int(hn::Lanes(d));
  int x = 0;
  // Whole vectors go first; the scalar loop below finishes the last width modulo lanes pixels.
  for (; x + lanes <= width; x += lanes) {
    hn::Vec<decltype(d)> a, b, c;
    // Loading de-interleaves the pixels into three channel vectors; storing them in reverse order
    // swaps the first and last bytes.
    hn::LoadInterleaved3(d, src + 3 * x, a, b, c);
    hn::StoreInterleaved3(c, b, a, d, dst + 3 * x);
  }
  for (; x < width; ++x) {
    // All three bytes are read before any is written, so the swap also works in place.
    const uint8_t first = src[3 * x], middle = src[3 * x + 1], last = src[3 * x + 2];
    dst[3 * x] = last;
    dst[3 * x + 1] = middle;
    dst[3 * x + 2] = first;
  }
}

void GreyFromBGR(const uint8_t* src, uint8_t* dst, int width, int wr, int wg, int wb) {
  const hn::ScalableTag<uint16_t> d16;
  // The byte descriptor has the same lane count as the 16-bit one, so each 16-bit lane holds one
  // pixel's channel.
  const hn::Rebind<uint8_t, decltype(d16)> d8;
  const hn::Rebind<int16_t, decltype(d16)> di16;
  const int lanes = int(hn::Lanes(d16));
  const auto weightR = hn::Set(d16, uint16_t(wr)), weightG = hn::Set(d16, uint16_t(wg)), weightB = hn::Set(d16, uint16_t(wb));
  const auto magic = hn::Set(d16, uint16_t(5243));
  int x = 0;
  for (; x + lanes <= width; x += lanes) {
    hn::Vec<decltype(d8)> b, g, r;
    hn::LoadInterleaved3(d8, src + 3 * x, b, g, r);
    auto sum = hn::Mul(hn::PromoteTo(d16, r), weightR);
    sum = hn::Add(sum, hn::Mul(hn::PromoteTo(d16, g), weightG));
    sum = hn::Add(sum, hn::Mul(hn::PromoteTo(d16, b), weightB));
    // MulHigh shifts right by 16 and ShiftRight by 3 more, 19 in all; the largest sum 25500 gives
    // 25500 * 5243 >> 19 = 255.
    const auto grey = hn::ShiftRight<3>(hn::MulHigh(sum, magic));
    // Every grey is at most 255, so the saturating demotion from signed 16-bit lanes leaves it
    // unchanged.
    hn::StoreU(hn::DemoteTo(d8, hn::BitCast(di16, grey)), d8, dst + x);
  }
  for (; x < width; ++x) dst[x] = uint8_t((wr * src[3 * x + 2] + wg * src[3 * x + 1] + wb * src[3 * x]) / 100);
}

}  // namespace HWY_NAMESPACE
}  // namespace vm
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace vm {

// HWY_EXPORT builds a table of each target's version; HWY_DYNAMIC_DISPATCH calls the best one the
// running processor supports.
HWY_EXPORT(SwapRedBlue);
HWY_EXPORT(GreyFromBGR);

void swapRedBlueRow(const uint8_t* src, uint8_t* dst, int width) { HWY_DYNAMIC_DISPATCH(SwapRedBlue)(src, dst, width); }

void greyRowFromBGR(const uint8_t* src, uint8_t* dst, int width, int wr, int wg, int wb) {
  HWY_DYNAMIC_DISPATCH(GreyFromBGR)(src, dst, width, wr, wg, wb);
}

}  // namespace vm
#endif
