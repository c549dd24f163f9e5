/*
 * Failure reporting on the progress record: fail keeps only the first reason given and raises the
 * abort flag, and failOverLimit words size failures, telling a zero or negative size apart from
 * one over the pixel limit.
 */
#include "io/codec.h"

namespace vm {

void TProgressRec::fail(const std::string& why) {
  if (ErrorText && ErrorText->empty()) *ErrorText = why;
  if (Aborting) *Aborting = true;
}

void TProgressRec::failOverLimit(int64_t width, int64_t height) {
  if (width <= 0 || height <= 0) return fail("invalid image size " + std::to_string(width) + " x " + std::to_string(height));
  fail("image of " + std::to_string(width) + " x " + std::to_string(height) + " pixels is over the pixel limit");
}

}  // namespace vm
