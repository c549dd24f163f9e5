// What a TIFF page is written as: the parameters normalised for the bitmap (photometric,
// samples, bits, compression, changed in place so that they describe the file), the working
// copy or quantizer the rows come from, and the preparation of each row's samples.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "image/bitmap.h"
#include "image/quantizer.h"
#include "io/codecs/common/bilevel.h"
#include "io/io_params.h"

namespace vm {

class TIFFWritePlan {
 public:
  enum class Rows { Bilevel, Index, Grey8, Grey16, GreyFloat, RGB8, RGB16, CMYKFromRGB, CMYK, Lab, JPEG };

  TIFFWritePlan(const TIEBitmap& bitmap, TIOParams& params);

  const TIEBitmap& source() const { return *source_; }
  Rows rows() const { return rows_; }
  int photometric() const { return photometric_; }  // the tag value
  // The channels of the colours the file describes (a palette's are RGB), for its profile.
  int colourChannels() const;
  int compression() const { return compression_; }  // the tag value
  uint32_t t4Options() const { return t4Options_; }
  bool predictor() const { return predictor_; }
  int colorSamples() const { return colorSamples_; }
  int samples() const { return colorSamples_ + (alpha_ ? 1 : 0); }
  int bitsPerSample() const { return bits_; }
  bool alpha() const { return alpha_; }
  const std::vector<TRGB>& colorMap() const { return colorMap_; }
  size_t rowBytes() const;

  // The samples of row y as the file stores them (little-endian), ready for the codec.
  void prepareRow(int y, uint8_t* out) const;

 private:
  void planNative(TIOParams& params);
  void planFromRGB(TIOParams& params);
  void planIndexed(TIOParams& params);
  void chooseCompression(const TIOParams& params);
  void useCopy(TIEPixelFormat format);

  const TIEBitmap* source_;
  std::unique_ptr<TIEBitmap> copy_;
  std::unique_ptr<BilevelImage> bilevel_;
  std::unique_ptr<TIEQuantizer> quantizer_;
  Rows rows_ = Rows::RGB8;
  int photometric_ = 2;
  int compression_ = 1;
  uint32_t t4Options_ = 0;
  bool predictor_ = false;
  int colorSamples_ = 3;
  int bits_ = 8;
  bool alpha_ = false;
  bool invertBits_ = false;
  std::vector<TRGB> colorMap_;
};

}  // namespace vm
