// Colour reduction by the NeuQuant neural network (Anthony Dekker, 1994), with a network of
// as many neurons as colours requested. Used by TIEQuantizer for its method 0.
//
// Neurons learn from a sample of the pixels taken with a prime stride; each sample pulls the
// winning neuron (the nearest one after a bias that favours rarely winning neurons) and its
// neighbours toward its colour, with a learning rate and a radius that shrink 100 times over
// the run. Lookups walk the neurons sorted by green outward from the colour's green value.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "image/pixel_format.h"

namespace vm {

class TIEBitmap;

class NeuralQuantizer {
 public:
  // Learns `colours` (1..256) neurons from an ie24RGB bitmap, one sample every
  // `samplingFactor` pixels.
  NeuralQuantizer(const TIEBitmap& src, int colours, int samplingFactor);

  // The sampling factor for an image of `pixels` pixels at a quality 0..100 (-1: automatic).
  static int samplingFactor(int64_t pixels, int quality);

  // Palette entry i is neuron i.
  void palette(std::span<TRGB> out) const;
  // The palette position of the nearest neuron (Manhattan distance), -1 when none is nearer
  // than 1000.
  int index(TRGB c) const;

 private:
  struct Neuron {
    int b, g, r;
    int position;  // palette position, kept while the neurons are sorted by green
  };

  void learn(const TIEBitmap& src, int samplingFactor);
  int contest(int b, int g, int r);
  void moveToward(Neuron& n, int weight, int divisor, int b, int g, int r) const;
  void moveNeighbours(int radius, int winner, int b, int g, int r);
  void computeNeighbourWeights(int alpha, int radius);
  void finishLearning();
  void buildGreenIndex();

  int size_;
  std::vector<Neuron> network_;
  std::vector<int32_t> freq_;
  std::vector<uint32_t> bias_;  // 32-bit and wrapping; read as unsigned in contest()
  std::vector<int> neighbourWeights_;
  std::vector<TRGB> palette_;
  std::array<int, 256> greenStart_{};
};

}  // namespace vm
