/*
 * Builds the palette once, in the constructor, and answers index queries from whichever source
 * built it. For a non-grey ie24RGB image it first collects exact colours into an open-addressing
 * hash, and runs a neural or box reduction only when more than NCol distinct colours turn up.
 * GetRGBIndex checks its sources in a fixed order: exact hash, grey ramp, neural network, box
 * split, source palette.
 */
#include "image/quantizer.h"

#include <algorithm>

#include "image/bitmap.h"
#include "image/box_quantizer.h"
#include "image/global_settings.h"
#include "image/neural_quantizer.h"

namespace vm {
namespace {

// With at most 256 keys in 1024 slots the table stays at most a quarter full, so a probe always
// reaches an empty slot.
constexpr size_t kHashSlots = 1024;  // a power of two, at least four times the largest palette

// Adding 1 keeps black (0, 0, 0) from colliding with the empty-slot key 0.
uint32_t colourKey(TRGB c) { return (uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b) + 1; }
// The 32-bit product wraps, and shifting right by 22 keeps slots in 0..1023.
size_t slotOf(uint32_t key) { return (key * 2654435761u) >> 22; }  // the top 10 bits

}  // namespace

TIEQuantizer::TIEQuantizer(const TIEBitmap& SrcBitmap, std::span<TRGB> ColorMap, int NCol)
    : fNCol(std::clamp(NCol, 1, 256)), fFoundColors(fNCol) {
  // Limits copies so that a ColorMap shorter than NCol is not written past its end.
  const int n = std::min<int>(fNCol, int(ColorMap.size()));
  fGrayScale = SrcBitmap.IsGrayScale();
  if (SrcBitmap.PixelFormat() == ie24RGB && !fGrayScale) {
    if (collectExactColours(SrcBitmap)) {
      fExact = true;
      // The exact colours may be fewer than NCol; ColorMap entries past them are left as they
      // were.
      fFoundColors = int(fSQ.size());
      std::copy(fSQ.begin(), fSQ.end(), ColorMap.begin());
    } else {
      reduce(SrcBitmap, ColorMap.first(size_t(n)));
    }
  } else if (SrcBitmap.PixelFormat() == ie8p) {
    fSrcPalette = std::span<const TRGB>(SrcBitmap.PaletteBuffer(), size_t(SrcBitmap.PaletteLength()));
    std::copy_n(fSrcPalette.begin(), n, ColorMap.begin());
  } else if (fGrayScale) {
    for (int i = 0; i < n; ++i) {
      // The ramp spreads the levels evenly, e.g. NCol 4 gives 0, 64, 128, 192; i below fNCol keeps
      // each value under 256.
      const uint8_t v = uint8_t(256 * i / fNCol);
      ColorMap[i] = TRGB{v, v, v};
    }
  }
}

TIEQuantizer::~TIEQuantizer() = default;

bool TIEQuantizer::collectExactColours(const TIEBitmap& src) {
  fHashKeys.assign(kHashSlots, 0);
  fHashValues.assign(kHashSlots, 0);
  fSQ.clear();
  fSQ.reserve(size_t(fNCol));
  for (int y = 0; y < src.Height(); ++y) {
    const TRGB* row = reinterpret_cast<const TRGB*>(src.Scanline(y));
    // Keys start at 1, so the first pixel of each row is always looked up.
    uint32_t previous = 0;  // runs of one colour need a single lookup
    for (int x = 0; x < src.Width(); ++x) {
      const uint32_t key = colourKey(row[x]);
      if (key == previous) continue;
      previous = key;
      size_t slot = slotOf(key);
      while (fHashKeys[slot] != 0 && fHashKeys[slot] != key) slot = (slot + 1) & (kHashSlots - 1);
      if (fHashKeys[slot] == key) continue;
      // A new colour with the list already full means the image has too many; clearing the hash
      // leaves fExact false, so exactIndex is never consulted.
      if (int(fSQ.size()) == fNCol) {
        fSQ.clear();
        fHashKeys.clear();
        fHashValues.clear();
        return false;
      }
      fHashKeys[slot] = key;
      // The index fits a byte because fSQ holds fewer than 256 entries at this point.
      fHashValues[slot] = uint8_t(fSQ.size());
      fSQ.push_back(row[x]);
    }
  }
  return true;
}

int TIEQuantizer::exactIndex(TRGB c) const {
  const uint32_t key = colourKey(c);
  for (size_t slot = slotOf(key);; slot = (slot + 1) & (kHashSlots - 1)) {
    if (fHashKeys[slot] == key) return fHashValues[slot];
    if (fHashKeys[slot] == 0) return -1;
  }
}

void TIEQuantizer::reduce(const TIEBitmap& src, std::span<TRGB> colorMap) {
  const auto& settings = IEGlobalSettings();
  const int algorithm = settings.ColorReductionAlgorithm;
  // Settings 0 and 1 are used as given; any other value picks the box split below 128 colours,
  // e.g. 64 gives method 1, and the neural network otherwise.
  const int method = algorithm == 0 || algorithm == 1 ? algorithm : fNCol < 128 ? 1 : 0;
  if (method == 0) {
    const int64_t pixels = int64_t(src.Width()) * src.Height();
    fNeural = std::make_unique<NeuralQuantizer>(src, fNCol, NeuralQuantizer::samplingFactor(pixels, settings.ColorReductionQuality));
    fNeural->palette(colorMap);
  } else {
    fBoxes = std::make_unique<BoxQuantizer>(src, fNCol);
    fBoxes->palette(colorMap);
  }
}

int TIEQuantizer::GetRGBIndex(TRGB cl) const {
  if (fExact) return exactIndex(cl);
  // Inverts the grey ramp: r 200 with 4 colours gives 200 * 4 / 256 = 3, the entry holding 192.
  if (fGrayScale) return cl.r * fNCol / 256;
  if (fNeural) return fNeural->index(cl);
  if (fBoxes) return fBoxes->index(cl);
  if (!fSrcPalette.empty()) {
    const auto found = std::find(fSrcPalette.begin(), fSrcPalette.end(), cl);
    return int(found - fSrcPalette.begin());
  }
  return 0;
}

}  // namespace vm
