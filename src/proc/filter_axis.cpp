/*
 * Builds the per-axis contributor lists that a separable resampler reads, under three weighting
 * schemes. Each public function walks the destination positions in order and hands ListBuilder a
 * start position, raw weights and a scale for each one, so list i always belongs to destination i.
 * ListBuilder trims zero weights from both ends of each list. finish then packs every list into
 * one FilterAxis with a common tap count, padding shorter lists with zeros, and records the range
 * of unmirrored source positions the kernels will touch.
 */
#include "proc/filter_axis.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "proc/resample_kernels.h"

namespace vm {
namespace {

// Under the default rounding mode nearbyint breaks ties to even, so 2.5 gives 2 and 3.5 gives 4.
int roundEven(double v) { return int(std::nearbyint(v)); }

// Lists given as (first, weights) pairs, packed to a common tap count.
struct ListBuilder {
  std::vector<int> first;
  std::vector<std::vector<double>> weights;
  std::vector<double> scale;

  FilterAxis finish(FilterAxis::Output output) const {
    FilterAxis axis;
    axis.output = output;
    axis.outCount = int(first.size());
    for (const auto& w : weights) axis.taps = std::max(axis.taps, int(w.size()));
    // add always keeps at least one weight per list, so this floor only matters for an axis with
    // no lists at all.
    axis.taps = std::max(axis.taps, 1);
    axis.first = first;
    axis.weights.assign(size_t(axis.outCount) * size_t(axis.taps), 0.0f);
    axis.scale.resize(scale.size());
    for (int i = 0; i < axis.outCount; ++i) {
      std::copy(weights[size_t(i)].begin(), weights[size_t(i)].end(), axis.weights.begin() + ptrdiff_t(i) * axis.taps);
      axis.scale[size_t(i)] = float(scale[size_t(i)]);
    }
    axis.lowest = axis.outCount ? *std::min_element(first.begin(), first.end()) : 0;
    // Adds taps - 1 because the zero padding after a shorter list is still read, so the range must
    // cover it.
    axis.highest = axis.outCount ? *std::max_element(first.begin(), first.end()) + axis.taps - 1 : 0;
    return axis;
  }

  // Drops zero weights at both ends of a list (they read nothing) and records it.
  void add(int start, std::vector<double> w, double listScale) {
    // Both loops stop one weight short, so an all-zero list keeps a single weight; {0,0,3,5,0}
    // added at start 10 becomes first 12 with weights {3,5}.
    size_t lead = 0;
    while (lead + 1 < w.size() && w[lead] == 0) ++lead;
    while (w.size() > lead + 1 && w.back() == 0) w.pop_back();
    first.push_back(start + int(lead));
    weights.emplace_back(w.begin() + ptrdiff_t(lead), w.end());
    scale.push_back(listScale);
  }
};

}  // namespace

FilterAxis convolutionAxis(int srcLen, int dstLen, TResampleFilter filter) {
  // Corner alignment: 5 to 9 gives a ratio of 2, so destination 8 sits at source 4. A length of 1
  // on either side would make the denominator 0, so the plain ratio is used instead.
  const double ratio = srcLen == 1 || dstLen == 1 ? double(dstLen) / srcLen : double(dstLen - 1) / (srcLen - 1);
  const bool shrinking = ratio < 1;
  const double support = kernelSupport(filter);
  // When shrinking, the kernel is stretched by 1/ratio so each output covers the sources it
  // replaces; kernelValue is then evaluated at (centre - j) x ratio.
  const double halfWidth = shrinking ? support / ratio : support;
  ListBuilder lists;
  for (int i = 0; i < dstLen; ++i) {
    const double centre = i / ratio;
    const int lo = int(std::floor(centre - halfWidth)), hi = int(std::ceil(centre + halfWidth));
    auto weightsAt = [&](double weightScale) {
      std::vector<double> w;
      double sum = 0;
      for (int j = lo; j <= hi; ++j) {
        const double k = shrinking ? kernelValue(filter, (centre - j) * ratio) : kernelValue(filter, centre - j);
        w.push_back(std::nearbyint(k * weightScale));
        sum += w.back();
      }
      return std::pair{w, sum};
    };
    auto [w, sum] = weightsAt(shrinking ? 256 * ratio : 256);
    // Shrinking by more than about 500 times rounds every weight of the list to 0, which
    // would make the pixel black: such a list keeps the kernel's shape at full precision.
    if (shrinking && std::all_of(w.begin(), w.end(), [](double v) { return v == 0; })) std::tie(w, sum) = weightsAt(256);
    // When the rounded weights cancel to a sum of 0, 1/256 is used instead, which avoids dividing
    // by zero.
    lists.add(lo, std::move(w), 1.0 / (sum != 0 ? sum : 256));
  }
  return lists.finish(FilterAxis::Output::Quotient);
}

FilterAxis fastLinearAxis(int srcLen, int dstLen, FastLinearAxis which) {
  const double ratio = double(dstLen) / srcLen;
  const double endNudge = which == FastLinearAxis::Columns ? 1e-10 : 0;
  ListBuilder lists;
  for (int i = 0; i < dstLen; ++i) {
    const double d = i / ratio;
    if (ratio <= 1) {
      // With 10 sources to 4 destinations (ratio 0.4), column 0 runs from 0 to roundEven(2.5 +
      // 1e-10) = 3, while a row stops at 2; each run has equal weights and a scale of 1/count.
      const int start = std::min(roundEven(d), srcLen - 1);
      // The run's end is never allowed to fall before its start, so even the last run covers at
      // least one pixel.
      const int end = std::max(start, roundEven(std::min(i + 1, dstLen - 1) / ratio + endNudge));
      lists.add(start, std::vector<double>(size_t(end - start + 1), 1.0), 1.0 / (end - start + 1));
    } else {
      // The position past the last pixel mirrors back onto it.
      const int k = int(d);
      // With 4 sources to 10 destinations, i = 3 gives d = 1.2, so the weights are 0.8 on source 1
      // and 0.2 on source 2. A fraction of 0 leaves {1, 0}, which add trims to {1}.
      const double fraction = d - k;
      lists.add(k, {1 - fraction, fraction}, 1.0);
    }
  }
  // Averages are integer quotients; interpolations are rounded.
  FilterAxis axis = lists.finish(ratio <= 1 ? FilterAxis::Output::Quotient : FilterAxis::Output::Rounded);
  return axis;
}

FilterAxis smoothingAxis(int srcLen, int dstLen, bool bicubic) {
  const double ratio = double(dstLen) / srcLen;
  const double widen = ratio < 1 ? 1 / ratio : 1;
  const double support = (bicubic ? 2 : 1) * widen;
  auto kernel = [bicubic](double x) {
    const double a = std::fabs(x);
    if (!bicubic) return a < 1 ? 1 - a : 0;
    if (a < 1) return (1.5 * a - 2.5) * a * a + 1;
    return a < 2 ? ((-0.5 * a + 2.5) * a - 4) * a + 2 : 0;
  };
  ListBuilder lists;
  for (int i = 0; i < dstLen; ++i) {
    // Pixel centres are aligned: 4 to 8 gives centre -0.25 for i = 0, which is read through the
    // mirrored edge.
    const double centre = (i + 0.5) / ratio - 0.5;
    const int lo = int(std::floor(centre - support)), hi = int(std::ceil(centre + support));
    std::vector<double> w;
    double sum = 0;
    for (int j = lo; j <= hi; ++j) {
      // The kernel is not scaled down by the widening; dividing by the sum in add normalises the
      // weights instead.
      w.push_back(kernel((j - centre) / widen));
      sum += w.back();
    }
    // A zero sum keeps a scale of 1, which avoids dividing by zero.
    lists.add(lo, std::move(w), sum != 0 ? 1.0 / sum : 1.0);
  }
  return lists.finish(FilterAxis::Output::Rounded);
}

}  // namespace vm
