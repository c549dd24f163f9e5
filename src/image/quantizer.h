// TIEQuantizer: a palette of at most 256 colours for a bitmap, and the palette index of any
// colour.
//
// Palette writers and the conversion to ie8p create one on the image, read the palette it
// filled, ask it for the index of every pixel and drop it. It picks, in this order: the exact
// colours of an ie24RGB image that has few enough of them (in order of first appearance), the
// source's own palette (ie8p), a grey ramp (grey images), and otherwise a colour reduction:
// the NeuQuant neural network (method 0) or a variance-based split of a 5-bit colour histogram
// (method 1), chosen by TIEGlobalSettings::ColorReductionAlgorithm.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "image/pixel_format.h"

namespace vm {

class TIEBitmap;
class NeuralQuantizer;
class BoxQuantizer;

class TIEQuantizer {
 public:
  // Fills the first NCol (1..256) entries of ColorMap, which must hold at least that many.
  // SrcBitmap is read only here.
  TIEQuantizer(const TIEBitmap& SrcBitmap, std::span<TRGB> ColorMap, int NCol);
  ~TIEQuantizer();
  TIEQuantizer(const TIEQuantizer&) = delete;
  TIEQuantizer& operator=(const TIEQuantizer&) = delete;

  // The palette index for a colour: -1 for a colour outside an exact palette (or, with the
  // neural network, too far from every entry); the source palette's length for a colour an
  // ie8p source does not have.
  int GetRGBIndex(TRGB cl) const;

  bool GrayScale() const { return fGrayScale; }
  // Colours found by the exact-colour rule; the requested count otherwise.
  int FoundColors() const { return fFoundColors; }

  // The method a reduction used: 0 neural network, 1 box split, -1 when none ran.
  int Method() const { return fNeural ? 0 : fBoxes ? 1 : -1; }

 private:
  // Exact colours of the image in order of first appearance, with a hash from colour to
  // position. False when there are more than fNCol.
  bool collectExactColours(const TIEBitmap& src);
  int exactIndex(TRGB c) const;
  void reduce(const TIEBitmap& src, std::span<TRGB> colorMap);

  std::unique_ptr<NeuralQuantizer> fNeural;  // method 0, when it ran
  std::unique_ptr<BoxQuantizer> fBoxes;      // method 1, when it ran
  bool fGrayScale = false;
  std::vector<TRGB> fSQ;  // the exact-colour list, empty when not used
  bool fExact = false;
  // Open-addressing hash of the exact colours: key colour + 1 (0 = empty slot), value index.
  std::vector<uint32_t> fHashKeys;
  std::vector<uint8_t> fHashValues;
  int fNCol = 0;
  int fFoundColors = 0;
  std::span<const TRGB> fSrcPalette;  // ie8p sources only
};

}  // namespace vm
