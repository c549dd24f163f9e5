// Vector kernels of the quarter turns for three- and four-byte pixels: 8 x 8 blocks of pixels
// are widened to 32-bit lanes, transposed in registers and narrowed again, so that every load
// and store moves eight pixels.
#include "proc/quarter_turn_rows.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "proc/quarter_turn_simd.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep
#include "hwy/highway.h"

HWY_BEFORE_NAMESPACE();
namespace vm {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

#if HWY_TARGET <= HWY_AVX2 && HWY_ARCH_X86
using D32 = hn::FixedTag<uint32_t, 8>;
using D8 = hn::FixedTag<uint8_t, 32>;
using D8Half = hn::FixedTag<uint8_t, 16>;

// Eight pixels from p as eight lanes. Three-byte pixels: bytes 0..11 and 12..23 go to the two
// 128-bit blocks (reading four bytes past the eighth pixel), each pixel into its lane's low
// three bytes.
template <int Bpp>
HWY_INLINE hn::Vec<D32> LoadPixels(const uint8_t* p) {
  if constexpr (Bpp == 4) {
    return hn::LoadU(D32(), reinterpret_cast<const uint32_t*>(p));
  } else {
    HWY_ALIGN static constexpr uint8_t kWiden[32] = {0, 1, 2, 128, 3, 4,  5,  128, 6, 7, 8, 128, 9, 10, 11, 128,
                                                     0, 1, 2, 128, 3, 4,  5,  128, 6, 7, 8, 128, 9, 10, 11, 128};
    const auto bytes = hn::Combine(D8(), hn::LoadU(D8Half(), p + 12), hn::LoadU(D8Half(), p));
    return hn::BitCast(D32(), hn::TableLookupBytesOr0(bytes, hn::Load(D8(), kWiden)));
  }
}

// Eight lanes to eight pixels at p. Three-byte pixels: the two 12-byte halves are stored as
// 16 bytes each, so four bytes past the eighth pixel are overwritten (the next block's, which
// is written after this one).
template <int Bpp>
HWY_INLINE void StorePixels(hn::Vec<D32> v, uint8_t* p) {
  if constexpr (Bpp == 4) {
    hn::StoreU(v, D32(), reinterpret_cast<uint32_t*>(p));
  } else {
    HWY_ALIGN static constexpr uint8_t kNarrow[32] = {0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, 128, 128, 128, 128,
                                                      0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, 128, 128, 128, 128};
    const auto packed = hn::TableLookupBytesOr0(hn::BitCast(D8(), v), hn::Load(D8(), kNarrow));
    hn::StoreU(hn::LowerHalf(D8Half(), packed), D8Half(), p);
    hn::StoreU(hn::UpperHalf(D8Half(), packed), D8Half(), p + 12);
  }
}

// rows[k] lane j becomes cols[j] lane k.
HWY_INLINE void Transpose8(hn::Vec<D32> r[8]) {
  const D32 d;
  const hn::Repartition<uint64_t, D32> d64;
  hn::Vec<D32> t[8];
  for (int i = 0; i < 8; i += 2) {
    t[i] = hn::InterleaveLower(d, r[i], r[i + 1]);
    t[i + 1] = hn::InterleaveUpper(d, r[i], r[i + 1]);
  }
  hn::Vec<D32> u[8];
  for (int i = 0; i < 8; i += 4) {
    for (int h = 0; h < 2; ++h) {
      const auto a = hn::BitCast(d64, t[i + h]), b = hn::BitCast(d64, t[i + 2 + h]);
      u[i + 2 * h] = hn::BitCast(d, hn::InterleaveLower(d64, a, b));
      u[i + 2 * h + 1] = hn::BitCast(d, hn::InterleaveUpper(d64, a, b));
    }
  }
  // u[0..3] hold columns 0..3 (low block) and 4..7 (high block) of rows 0..3; u[4..7] of rows 4..7.
  for (int j = 0; j < 4; ++j) {
    r[j] = hn::ConcatLowerLower(d, u[4 + j], u[j]);
    r[j + 4] = hn::ConcatUpperUpper(d, u[4 + j], u[j]);
  }
}

template <int Bpp>
void TurnRowsWide(const TurnRows& t, int rowBegin, int rowEnd) {
  // A block reads its source pixels (and, for three bytes, two more) within the row and writes
  // up to two pixels past its destination pixels, which the next block covers: so the blocks
  // keep off the last columns of both, which the plain kernel moves.
  const int slack = Bpp == 3 ? 2 : 0;
  const int colLimit = t.srcHeight - slack;
  for (int c0 = 0; c0 < t.srcHeight; c0 += kTurnTile) {
    const int c1 = std::min(t.srcHeight, c0 + kTurnTile);
    int r = rowBegin;
    for (; r + 8 <= rowEnd; r += 8) {
      // Lane j of a source block is the source column of destination row r + 7 - j
      // (counter-clockwise) or r + j (clockwise).
      const int x0 = t.counterClockwise ? t.srcWidth - 8 - r : r;
      if (x0 + 8 + slack > t.srcWidth) {
        turnPixels<Bpp>(t, r, r + 8, c0, c1);
        continue;
      }
      uint8_t* dst[8];
      for (int j = 0; j < 8; ++j) dst[j] = t.out[size_t(t.counterClockwise ? r + 7 - j : r + j)];
      int c = c0;
      for (; c + 8 <= c1 && c + 8 <= colLimit; c += 8) {
        hn::Vec<D32> v[8];
        for (int k = 0; k < 8; ++k) v[k] = LoadPixels<Bpp>(t.sourceRow(c + k) + size_t(x0) * Bpp);
        Transpose8(v);
        for (int j = 0; j < 8; ++j) StorePixels<Bpp>(v[j], dst[j] + size_t(c) * Bpp);
      }
      if (c < c1) turnPixels<Bpp>(t, r, r + 8, c, c1);
    }
    if (r < rowEnd) turnPixels<Bpp>(t, r, rowEnd, c0, c1);
  }
}

#else
// Without 256-bit vectors: the plain kernel.
template <int Bpp>
void TurnRowsWide(const TurnRows& t, int rowBegin, int rowEnd) {
  turnPixelRows<Bpp>(t, rowBegin, rowEnd);
}
#endif

void TurnWidePixelRows(const TurnRows& t, int bpp, int rowBegin, int rowEnd) {
  if (bpp == 3) {
    TurnRowsWide<3>(t, rowBegin, rowEnd);
  } else {
    TurnRowsWide<4>(t, rowBegin, rowEnd);
  }
}

}  // namespace HWY_NAMESPACE
}  // namespace vm
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace vm {

HWY_EXPORT(TurnWidePixelRows);

void turnWidePixelRows(const TurnRows& t, int bpp, int rowBegin, int rowEnd) {
  HWY_DYNAMIC_DISPATCH(TurnWidePixelRows)(t, bpp, rowBegin, rowEnd);
}

}  // namespace vm
#endif
