#include "view/span_kernels.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "view/span_kernels.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep
#include "hwy/highway.h"

HWY_BEFORE_NAMESPACE();
namespace vm {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

inline uint32_t packScalar(const uint8_t* p) { return 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]; }

inline uint32_t blendScalar(uint32_t c, uint32_t bg, uint32_t a) {
  if (a == 255) return c;
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8)
    out |= (((c >> shift & 0xFF) * a + (bg >> shift & 0xFF) * (256 - a)) >> 8) << shift;
  return out;
}

#if HWY_TARGET != HWY_SCALAR
using D32 = hn::ScalableTag<uint32_t>;
using D16 = hn::Repartition<uint16_t, D32>;
using D8 = hn::Repartition<uint8_t, D32>;

// One vector of 24-bit pixels (lanes(D32) of them; the load reads 4 bytes each) as 32-bit
// pixels: the 12-byte groups of four pixels are moved into their own 16-byte blocks by a
// 32-bit lane permute, then spread within each block by a byte shuffle.
HWY_INLINE hn::Vec<D32> Load24(const uint8_t* src) {
  const D32 d32;
  const D8 d8;
  alignas(64) static constexpr int32_t kGroups[16] = {0, 1, 2, 2, 3, 4, 5, 5, 6, 7, 8, 8, 9, 10, 11, 11};
  alignas(64) static constexpr uint8_t kSpread[64] = {
      0, 1, 2, 0x80, 3, 4, 5, 0x80, 6, 7, 8, 0x80, 9, 10, 11, 0x80, 0, 1, 2, 0x80, 3, 4, 5, 0x80,
      6, 7, 8, 0x80, 9, 10, 11, 0x80, 0, 1, 2, 0x80, 3, 4, 5, 0x80, 6, 7, 8, 0x80, 9, 10, 11, 0x80,
      0, 1, 2, 0x80, 3, 4, 5, 0x80, 6, 7, 8, 0x80, 9, 10, 11, 0x80};
  const auto raw = hn::LoadU(d8, src);
  const auto grouped = hn::BitCast(d8, hn::TableLookupLanes(hn::BitCast(d32, raw), hn::SetTableIndices(d32, kGroups)));
  return hn::Or(hn::BitCast(d32, hn::TableLookupBytesOr0(grouped, hn::Load(d8, kSpread))), hn::Set(d32, 0xFF000000u));
}

// The alpha bytes of one vector of pixels, each in both 16-bit lanes of its pixel: the four
// bytes a 16-byte block needs are copied into it, then spread.
HWY_INLINE hn::Vec<D16> LoadAlpha(const uint8_t* alpha) {
  const D32 d32;
  const D16 d16;
  const D8 d8;
  const hn::Half<D8> dh;
  const hn::Half<decltype(dh)> dq;
  alignas(64) static constexpr int32_t kBlockOf[16] = {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3};
  alignas(64) static constexpr uint8_t kSpread[64] = {
      0, 0x80, 0, 0x80, 1, 0x80, 1, 0x80, 2, 0x80, 2, 0x80, 3, 0x80, 3, 0x80, 0, 0x80, 0, 0x80, 1, 0x80,
      1, 0x80, 2, 0x80, 2, 0x80, 3, 0x80, 3, 0x80, 0, 0x80, 0, 0x80, 1, 0x80, 1, 0x80, 2, 0x80, 2, 0x80,
      3, 0x80, 3, 0x80, 0, 0x80, 0, 0x80, 1, 0x80, 1, 0x80, 2, 0x80, 2, 0x80, 3, 0x80, 3, 0x80};
  const auto bytes = hn::ZeroExtendVector(d8, hn::ZeroExtendVector(dh, hn::LoadU(dq, alpha)));
  const auto byBlock = hn::BitCast(d8, hn::TableLookupLanes(hn::BitCast(d32, bytes), hn::SetTableIndices(d32, kBlockOf)));
  return hn::BitCast(d16, hn::TableLookupBytesOr0(byBlock, hn::Load(d8, kSpread)));
}

// (c x a + bg x (256 - a)) >> 8 per channel, which equals bg + floor((c - bg) x a / 256) and
// stays within 16 bits; the even and odd bytes of each 16-bit lane are worked on apart.
HWY_INLINE hn::Vec<D32> Blend(hn::Vec<D32> image, hn::Vec<D16> a, hn::Vec<D32> background) {
  const D16 d16;
  const D32 d32;
  const auto c = hn::BitCast(d16, image), bg = hn::BitCast(d16, background);
  const auto low = hn::Set(d16, 0x00FF);
  const auto rest = hn::Sub(hn::Set(d16, 256), a);
  const auto even = hn::ShiftRight<8>(hn::Add(hn::Mul(hn::And(c, low), a), hn::Mul(hn::And(bg, low), rest)));
  const auto odd = hn::ShiftRight<8>(hn::Add(hn::Mul(hn::ShiftRight<8>(c), a), hn::Mul(hn::ShiftRight<8>(bg), rest)));
  const auto blended = hn::Or(even, hn::ShiftLeft<8>(odd));
  return hn::BitCast(d32, hn::IfThenElse(hn::Eq(a, hn::Set(d16, 255)), c, blended));
}
#endif

void ConvertRun24To32(const uint8_t* HWY_RESTRICT src, uint32_t* HWY_RESTRICT dst, size_t n) {
  size_t i = 0;
#if HWY_TARGET != HWY_SCALAR
  const D32 d32;
  const size_t lanes = hn::Lanes(d32);
  for (; 3 * i + 4 * lanes <= 3 * n; i += lanes) hn::StoreU(Load24(src + 3 * i), d32, dst + i);
#endif
  for (; i < n; ++i) dst[i] = packScalar(src + 3 * i);
}

void BlendRun24(const uint8_t* HWY_RESTRICT src, const uint8_t* HWY_RESTRICT alpha, const uint32_t* bg, uint32_t* out,
                size_t n) {
  size_t i = 0;
#if HWY_TARGET != HWY_SCALAR
  const D32 d32;
  const size_t lanes = hn::Lanes(d32);
  for (; 3 * i + 4 * lanes <= 3 * n; i += lanes)
    hn::StoreU(Blend(Load24(src + 3 * i), LoadAlpha(alpha + i), hn::LoadU(d32, bg + i)), d32, out + i);
#endif
  for (; i < n; ++i) out[i] = blendScalar(packScalar(src + 3 * i), bg[i], alpha[i]);
}

void BlendOver(const uint32_t* HWY_RESTRICT image, const uint8_t* HWY_RESTRICT alpha, const uint32_t* bg, uint32_t* out,
               size_t n) {
  size_t i = 0;
#if HWY_TARGET != HWY_SCALAR
  const D32 d32;
  const size_t lanes = hn::Lanes(d32);
  for (; i + lanes <= n; i += lanes)
    hn::StoreU(Blend(hn::LoadU(d32, image + i), LoadAlpha(alpha + i), hn::LoadU(d32, bg + i)), d32, out + i);
#endif
  for (; i < n; ++i) out[i] = blendScalar(image[i], bg[i], alpha[i]);
}

}  // namespace HWY_NAMESPACE
}  // namespace vm
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace vm {

HWY_EXPORT(ConvertRun24To32);
HWY_EXPORT(BlendRun24);
HWY_EXPORT(BlendOver);

void convertRun24To32(const uint8_t* src, uint32_t* dst, size_t n) { HWY_DYNAMIC_DISPATCH(ConvertRun24To32)(src, dst, n); }

void blendRun24(const uint8_t* src, const uint8_t* alpha, const uint32_t* bg, uint32_t* out, size_t n) {
  HWY_DYNAMIC_DISPATCH(BlendRun24)(src, alpha, bg, out, n);
}

void blendOver(const uint32_t* image, const uint8_t* alpha, const uint32_t* bg, uint32_t* out, size_t n) {
  HWY_DYNAMIC_DISPATCH(BlendOver)(image, alpha, bg, out, n);
}

}  // namespace vm
#endif
