// The image steps of `vuemark-cli convert`: --rotate, --flip, --crop and --resize, applied to
// the loaded image in the order they are given, and the --filter setting of the resizes.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "image/bitmap.h"
#include "image/geometry_types.h"

namespace vm::cli {

struct ConvertStep {
  std::string option;  // as given, for messages
  // Applies the step; the reason when the image cannot be processed so.
  std::function<std::optional<std::string>(TIEBitmap&)> apply;
};

class ConvertSteps {
 public:
  ConvertSteps();
  ConvertSteps(const ConvertSteps&) = delete;  // the resizes read the filter of their own list
  ConvertSteps& operator=(const ConvertSteps&) = delete;

  // Whether `option` is a step option or --filter (each takes one value).
  static bool takes(const std::string& option);
  // Adds `option value`; the reason when the value is not valid.
  std::optional<std::string> add(const std::string& option, const std::string& value);
  bool empty() const { return steps_.empty(); }
  // Runs every step in order; the first failure stops them.
  std::optional<std::string> applyAll(TIEBitmap& bitmap) const;

 private:
  std::vector<ConvertStep> steps_;
  TResampleFilter filter_;  // a setting: every --resize uses the last --filter given
};

}  // namespace vm::cli
