/*
 * Builds a palette of at most 256 colours from a bitmap by median-cut style box splitting. The
 * constructor counts every pixel into a grid of cells, kBins per channel, then starts from one box
 * covering the whole grid and keeps splitting the box with the largest score until there are
 * enough boxes or none can be split. buildTable then maps each cell to the index of the box
 * holding it, and palette turns each box's mean into a colour.
 */
#include "image/box_quantizer.h"

#include <algorithm>
#include <cmath>

#include "image/bitmap.h"

namespace vm {

BoxQuantizer::BoxQuantizer(const TIEBitmap& src, int colours) : cells_(kBins * kBins * kBins, 0) {
  countPixels(src);
  // Box indices are stored as uint8_t in the cell table, so 256 boxes (indices 0 to 255) is the
  // limit.
  const int wanted = std::clamp(colours, 1, 256);
  Box whole;
  whole.lo = {0, 0, 0};
  whole.hi = {kBins, kBins, kBins};
  whole.weight = uint64_t(pixels_);
  // recount reads cells_ and measure divides by pixels_, so countPixels must run first.
  recount(whole);
  measure(whole);
  boxes_.push_back(whole);

  while (int(boxes_.size()) < wanted) {
    int worst = -1;
    for (int i = 0; i < int(boxes_.size()); ++i)
      if (boxes_[i].score > 0 && (worst < 0 || boxes_[i].score > boxes_[worst].score)) worst = i;
    // Every box left has score 0 (single-cell or unsplittable), so fewer than `wanted` boxes may
    // remain.
    if (worst < 0) break;
    Box upper;
    if (split(boxes_[worst], upper)) {
      boxes_.push_back(upper);
    } else {
      // Zeroing the score removes the box from the search, which guarantees the loop ends.
      boxes_[worst].score = 0;
    }
  }
  buildTable();
}

void BoxQuantizer::countPixels(const TIEBitmap& src) {
  for (int y = 0; y < src.Height(); ++y) {
    const TRGB* row = reinterpret_cast<const TRGB*>(src.Scanline(y));
    for (int x = 0; x < src.Width(); ++x) ++cells_[cellOf(row[x])];
  }
  pixels_ = double(src.Width()) * double(src.Height());
}

// The box's histograms from the cells inside its bounds.
void BoxQuantizer::recount(Box& box) const {
  for (auto& h : box.histogram) h.fill(0);
  for (int r = box.lo[Red]; r < box.hi[Red]; ++r)
    for (int g = box.lo[Green]; g < box.hi[Green]; ++g)
      for (int b = box.lo[Blue]; b < box.hi[Blue]; ++b) {
        const uint32_t n = cells_[cellOf(r, g, b)];
        if (!n) continue;
        box.histogram[Red][r] += n;
        box.histogram[Green][g] += n;
        box.histogram[Blue][b] += n;
      }
}

// Means per channel, and the score: the summed variance of the box relative to the image.
void BoxQuantizer::measure(Box& box) const {
  double score = 0;
  for (int c = 0; c < 3; ++c) {
    double sum = 0, squares = 0;
    for (int j = box.lo[c]; j < box.hi[c]; ++j) {
      const double h = double(box.histogram[c][j]);
      sum += j * h;
      squares += double(j) * j * h;
    }
    const double w = double(box.weight);
    box.mean[c] = sum / w;
    // Summing j²·h minus mean²·weight gives weight times variance; for two pixels at bins 0 and 2
    // this is 4 − 1·2 = 2.
    score += squares - box.mean[c] * box.mean[c] * w;
  }
  box.score = score / pixels_;
}

// Cuts a box along one channel where the weighted distance of the lower part's mean from the
// box's mean is largest, looking between the midpoints of the mean and either bound.
bool BoxQuantizer::cut(const Box& box, int channel, Box& lower, Box& upper) const {
  const int lo = box.lo[channel], hi = box.hi[channel];
  if (hi == lo + 1) return false;
  const auto& h = box.histogram[channel];
  const double m = box.mean[channel];
  const uint64_t w = box.weight;
  // For lo 0, hi 10 and mean 4 the search runs from s = 2 to t = 7.
  const int s = int(std::nearbyint((lo + m) / 2)), t = int(std::nearbyint((hi + m) / 2));
  uint64_t S = 0;
  for (int j = lo; j < s; ++j) S += h[j];
  double T = 0, best = -1;
  int cutAt = -1;
  uint64_t kept = 0;
  for (int f = s; f <= t && f < hi; ++f) {
    S += h[f];
    // Once the lower part holds the whole weight, no later cut can leave anything above.
    if (S == w) break;
    T += double(h[f]) * f / double(w);
    const double value = double(S) / double(w - S) * (m - T) * (m - T);
    if (value > best) {
      best = value;
      cutAt = f;
      kept = S;
    }
  }
  if (cutAt < 0 || kept == 0 || kept == w) return false;

  lower = box;
  // The lower part keeps the bins up to and including cutAt; the upper part starts just after.
  lower.hi[channel] = cutAt + 1;
  lower.weight = kept;
  recount(lower);
  upper = box;
  upper.lo[channel] = cutAt + 1;
  upper.weight = w - kept;
  // The upper histograms come from subtracting the lower ones instead of a second recount.
  for (int c = 0; c < 3; ++c)
    for (int j = 0; j < kBins; ++j) upper.histogram[c][j] -= lower.histogram[c][j];
  for (Box* part : {&lower, &upper}) {
    for (int c = 0; c < 3; ++c) {
      const auto& hc = part->histogram[c];
      // The bounds shrink to the first and last non-empty bin, so later cuts and the table cover
      // only occupied cells.
      int first = part->lo[c], last = part->hi[c] - 1;
      while (first < last && hc[first] == 0) ++first;
      while (last > first && hc[last] == 0) --last;
      part->lo[c] = first;
      part->hi[c] = last + 1;
    }
    measure(*part);
  }
  return true;
}

// The cut with the smallest summed score of its parts, red before green before blue on ties.
bool BoxQuantizer::split(Box& box, Box& upper) const {
  Box bestLower, bestUpper, lower, higher;
  double bestSum = 0;
  bool found = false;
  for (int c = Red; c <= Blue; ++c) {
    if (!cut(box, c, lower, higher)) continue;
    const double sum = lower.score + higher.score;
    if (!found || sum < bestSum) {
      found = true;
      bestSum = sum;
      bestLower = lower;
      bestUpper = higher;
    }
  }
  if (!found) return false;
  // The chosen lower part replaces the box in place; the caller appends the upper part.
  box = bestLower;
  upper = bestUpper;
  return true;
}

void BoxQuantizer::buildTable() {
  // Cells outside every box's bounds hold no pixels and stay mapped to index 0.
  cellBox_.assign(cells_.size(), 0);
  for (size_t i = 0; i < boxes_.size(); ++i) {
    const Box& box = boxes_[i];
    for (int r = box.lo[Red]; r < box.hi[Red]; ++r)
      for (int g = box.lo[Green]; g < box.hi[Green]; ++g)
        std::fill_n(&cellBox_[cellOf(r, g, box.lo[Blue])], box.hi[Blue] - box.lo[Blue], uint8_t(i));
  }
}

void BoxQuantizer::palette(std::span<TRGB> out) const {
  // The mean is a bin number: a mean of 3.6 rounds to 4 and gives level 32.
  auto level = [](double mean) { return uint8_t(int(std::nearbyint(mean)) * 8); };
  // When `out` is shorter than the box list, the extra boxes are dropped; when it is longer, the
  // remaining entries are left as they were.
  for (size_t i = 0; i < boxes_.size() && i < out.size(); ++i) {
    const Box& box = boxes_[i];
    out[i] = TRGB{level(box.mean[Blue]), level(box.mean[Green]), level(box.mean[Red])};
  }
}

}  // namespace vm
