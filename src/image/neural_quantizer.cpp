#include "image/neural_quantizer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "image/bitmap.h"

namespace vm {
namespace {

constexpr int kCycles = 100;            // alpha and radius shrink this many times
constexpr int kColourShift = 4;         // neuron channels are in sixteenths while learning
constexpr int kBiasShift = 12;          // bias to distance: intbias (16 bits) less the colour shift
constexpr int kInitialAlpha = 1 << 10;  // learning rate, in 1024ths
constexpr int kRadiusShift = 6;         // the radius is kept in 64ths
constexpr int kRadiusDecrease = 30;
constexpr int kNeighbourDivisor = 1 << 18;  // alpha (10 bits) x radius weight (8 bits)
constexpr int kBeta = 64;                   // frequency a winner gains
constexpr uint32_t kBetaGamma = 65536;      // bias a winner loses
constexpr int kPrimes[] = {499, 491, 487, 503};

}  // namespace

int NeuralQuantizer::samplingFactor(int64_t pixels, int quality) {
  int f;
  if (quality == -1) {
    if (pixels < 2000) return 1;
    f = int(std::nearbyint(double(pixels - 2000) * 13.0 / 148000.0 + 2.0));
  } else {
    f = (100 - quality) * 29 / 100 + 1;
  }
  return std::clamp(f, 1, 30);
}

NeuralQuantizer::NeuralQuantizer(const TIEBitmap& src, int colours, int samplingFactor)
    : size_(std::clamp(colours, 1, 256)), network_(size_t(size_)), freq_(size_t(size_), 65536 / size_), bias_(size_t(size_), 0) {
  for (int i = 0; i < size_; ++i) {
    const int v = i * 4096 / size_;
    network_[i] = Neuron{v, v, v, i};
  }
  learn(src, samplingFactor);
  finishLearning();
  buildGreenIndex();
}

// One pass of the competition: the plain winner (nearest neuron) gains frequency and loses
// bias; every neuron's frequency decays into its bias. Returns the biased winner.
int NeuralQuantizer::contest(int b, int g, int r) {
  int bestDistance = INT32_MAX, bestBiasedDistance = INT32_MAX;
  int best = 0, bestBiased = 0;
  for (int i = 0; i < size_; ++i) {
    const Neuron& n = network_[i];
    const int distance = std::abs(n.b - b) + std::abs(n.g - g) + std::abs(n.r - r);
    if (distance < bestDistance) {
      bestDistance = distance;
      best = i;
    }
    // A logical shift of the 32-bit bias: a negative bias becomes a large positive number.
    const int biased = distance - int(bias_[i] >> kBiasShift);
    if (biased < bestBiasedDistance) {
      bestBiasedDistance = biased;
      bestBiased = i;
    }
    const int32_t decay = freq_[i] >> 10;
    freq_[i] -= decay;
    bias_[i] += uint32_t(decay) << 10;
  }
  freq_[best] += kBeta;
  bias_[best] -= kBetaGamma;
  return bestBiased;
}

void NeuralQuantizer::moveToward(Neuron& n, int weight, int divisor, int b, int g, int r) const {
  n.b -= int(int64_t(weight) * (n.b - b) / divisor);
  n.g -= int(int64_t(weight) * (n.g - g) / divisor);
  n.r -= int(int64_t(weight) * (n.r - r) / divisor);
}

// Neighbours up to radius - 1 places away, nearer first, above before below.
void NeuralQuantizer::moveNeighbours(int radius, int winner, int b, int g, int r) {
  const int lo = std::max(winner - radius, -1);
  const int hi = std::min(winner + radius, size_);
  int above = winner + 1, below = winner - 1, k = 0;
  while (above < hi || below > lo) {
    const int weight = neighbourWeights_[++k];
    if (above < hi) moveToward(network_[above++], weight, kNeighbourDivisor, b, g, r);
    if (below > lo) moveToward(network_[below--], weight, kNeighbourDivisor, b, g, r);
  }
}

void NeuralQuantizer::computeNeighbourWeights(int alpha, int radius) {
  for (int k = 0; k < radius; ++k) neighbourWeights_[k] = alpha * ((radius * radius - k * k) * 256 / (radius * radius));
}

void NeuralQuantizer::learn(const TIEBitmap& src, int samplingFactor) {
  const int width = src.Width();
  const int64_t pixels = int64_t(width) * src.Height();
  const int64_t samples = pixels / samplingFactor;
  const int64_t delta = std::max<int64_t>(samples / kCycles, 1);
  const int alphaDecrease = 30 + (samplingFactor - 1) / 3;
  int alpha = kInitialAlpha;
  int radius = (size_ / 8) << kRadiusShift;
  auto radiusInNeurons = [&] { return radius < 128 ? 0 : radius >> kRadiusShift; };
  int rad = radiusInNeurons();
  neighbourWeights_.assign(size_t(std::max(size_ / 8, 1)), 0);
  computeNeighbourWeights(alpha, rad);

  int64_t step = kPrimes[3];
  for (int prime : kPrimes) {
    if ((3 * pixels) % prime != 0) {
      step = prime;
      break;
    }
  }
  // The stride wraps with a remainder, so that images smaller than the stride stay inside.
  step %= std::max<int64_t>(pixels, 1);

  int64_t position = 0;
  for (int64_t i = 1; i <= samples; ++i) {
    const TRGB c = src.GetPixels_ie24RGB(int(position % width), int(position / width));
    const int b = c.b << kColourShift, g = c.g << kColourShift, r = c.r << kColourShift;
    const int winner = contest(b, g, r);
    moveToward(network_[winner], alpha, kInitialAlpha, b, g, r);
    if (rad) moveNeighbours(rad, winner, b, g, r);
    position += step;
    if (position >= pixels) position -= pixels;
    if (i % delta == 0) {
      alpha -= alpha / alphaDecrease;
      radius -= radius / kRadiusDecrease;
      rad = radiusInNeurons();
      computeNeighbourWeights(alpha, rad);
    }
  }
}

void NeuralQuantizer::finishLearning() {
  palette_.resize(size_t(size_));
  auto channel = [](int v) { return std::min((v + 8) >> kColourShift, 255); };
  for (Neuron& n : network_) {
    n.b = channel(n.b);
    n.g = channel(n.g);
    n.r = channel(n.r);
    palette_[n.position] = TRGB{uint8_t(n.b), uint8_t(n.g), uint8_t(n.r)};
  }
}

// Sorts the neurons by green (a selection sort, as the published algorithm does, so that equal
// greens keep the same order) and records for each green value where a search starts.
void NeuralQuantizer::buildGreenIndex() {
  int previous = 0, start = 0;
  for (int i = 0; i < size_; ++i) {
    int smallest = i;
    for (int j = i + 1; j < size_; ++j)
      if (network_[j].g < network_[smallest].g) smallest = j;
    if (smallest != i) std::swap(network_[i], network_[smallest]);
    const int green = network_[i].g;
    if (green != previous) {
      greenStart_[previous] = (start + i) >> 1;
      for (int j = previous + 1; j < green; ++j) greenStart_[j] = i;
      previous = green;
      start = i;
    }
  }
  const int last = size_ - 1;
  greenStart_[previous] = (start + last) >> 1;
  for (int j = previous + 1; j < 256; ++j) greenStart_[j] = last;
}

void NeuralQuantizer::palette(std::span<TRGB> out) const {
  std::copy_n(palette_.begin(), std::min(out.size(), palette_.size()), out.begin());
}

int NeuralQuantizer::index(TRGB c) const {
  int bestDistance = 1000, best = -1;
  // Measures one neuron; false once its green difference alone reaches the best distance.
  auto visit = [&](const Neuron& n, int greenDistance) {
    if (greenDistance >= bestDistance) return false;
    int distance = std::abs(greenDistance) + std::abs(n.b - c.b);
    if (distance < bestDistance) {
      distance += std::abs(n.r - c.r);
      if (distance < bestDistance) {
        bestDistance = distance;
        best = n.position;
      }
    }
    return true;
  };
  int up = greenStart_[c.g], down = up - 1;
  while (up < size_ || down >= 0) {
    if (up < size_) up = visit(network_[up], network_[up].g - c.g) ? up + 1 : size_;
    if (down >= 0) down = visit(network_[down], c.g - network_[down].g) ? down - 1 : -1;
  }
  return best;
}

}  // namespace vm
