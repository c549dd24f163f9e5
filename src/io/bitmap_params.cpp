// The bitmap's own I/O parameters: TIEBitmap holds them through TIEBitmapParams, as the image
// library below this one cannot name TIOParams.
#include "io/io_params.h"

namespace vm {

std::unique_ptr<TIEBitmapParams> TIOParams::CloneFor(void* owner) const {
  auto copy = std::make_unique<TIOParams>(*this);
  copy->AttachedTo = owner;
  return copy;
}

TIOParams& TIEBitmap::Params() {
  if (!fIOParams) {
    auto params = std::make_unique<TIOParams>();
    params->AttachedTo = this;
    params->Width = fWidth;
    params->Height = fHeight;
    fIOParams = std::move(params);
  }
  return static_cast<TIOParams&>(*fIOParams);
}

}  // namespace vm
