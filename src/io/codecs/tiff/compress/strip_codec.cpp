#include "io/codecs/tiff/compress/strip_codec.h"

#include <algorithm>
#include <cstring>

#include "io/codecs/common/lzw.h"
#include "io/codecs/tiff/compress/ccitt_decoder.h"
#include "io/codecs/tiff/compress/ccitt_encoder.h"
#include "io/codecs/tiff/compress/deflate.h"
#include "io/codecs/tiff/compress/packbits.h"

namespace vm {
namespace {

using namespace tiff_compression;

class PlainDecoder : public TIFFRowDecoder {
 public:
  PlainDecoder(std::span<const uint8_t> data, size_t rowBytes) : data_(data), rowBytes_(rowBytes) {}
  bool decodeRow(uint8_t* row) override {
    const size_t n = std::min(rowBytes_, data_.size() - pos_);
    std::memcpy(row, data_.data() + pos_, n);
    std::memset(row + n, 0, rowBytes_ - n);
    pos_ += n;
    return true;
  }

 private:
  std::span<const uint8_t> data_;
  size_t rowBytes_;
  size_t pos_ = 0;
};

class PackBitsRowDecoder : public TIFFRowDecoder {
 public:
  PackBitsRowDecoder(std::span<const uint8_t> data, size_t rowBytes) : decoder_(data), rowBytes_(rowBytes) {}
  bool decodeRow(uint8_t* row) override {
    decoder_.decodeRow({row, rowBytes_});
    return true;
  }

 private:
  PackBitsDecoder decoder_;
  size_t rowBytes_;
};

class LzwRowDecoder : public TIFFRowDecoder {
 public:
  LzwRowDecoder(std::span<const uint8_t> data, size_t rowBytes) : decoder_(data), rowBytes_(rowBytes) {}
  bool decodeRow(uint8_t* row) override {
    const size_t n = decoder_.read({row, rowBytes_});
    std::memset(row + n, 0, rowBytes_ - n);
    return !decoder_.failed();
  }

 private:
  TiffLzwDecoder decoder_;
  size_t rowBytes_;
};

class InflateRowDecoder : public TIFFRowDecoder {
 public:
  InflateRowDecoder(std::span<const uint8_t> data, size_t rowBytes, int rows)
      : inflate_(data, rowBytes * size_t(std::max(rows, 0))), rowBytes_(rowBytes) {}
  bool decodeRow(uint8_t* row) override {
    inflate_.read({row, rowBytes_});
    return true;
  }

 private:
  InflateRows inflate_;
  size_t rowBytes_;
};

class CCITTRowDecoder : public TIFFRowDecoder {
 public:
  CCITTRowDecoder(std::span<const uint8_t> data, const StripCodecSetup& s)
      : decoder_(data, s.width, s.compression, s.t4Options) {}
  bool decodeRow(uint8_t* row) override {
    decoder_.decodeRow(row);
    return true;
  }

 private:
  CCITTDecoder decoder_;
};

// Encoders collect the strip in memory; strips are about 512 KB.
class PlainEncoder : public TIFFRowEncoder {
 public:
  explicit PlainEncoder(size_t rowBytes) : rowBytes_(rowBytes) {}
  void encodeRow(const uint8_t* row) override { out_.insert(out_.end(), row, row + rowBytes_); }
  std::vector<uint8_t> finish() override { return std::move(out_); }

 private:
  size_t rowBytes_;
  std::vector<uint8_t> out_;
};

class PackBitsEncoder : public TIFFRowEncoder {
 public:
  explicit PackBitsEncoder(size_t rowBytes) : rowBytes_(rowBytes) {}
  void encodeRow(const uint8_t* row) override { packBitsEncodeRow({row, rowBytes_}, out_); }
  std::vector<uint8_t> finish() override { return std::move(out_); }

 private:
  size_t rowBytes_;
  std::vector<uint8_t> out_;
};

class LzwRowEncoder : public TIFFRowEncoder {
 public:
  explicit LzwRowEncoder(size_t rowBytes) : rowBytes_(rowBytes) {}
  void encodeRow(const uint8_t* row) override { encoder_.encode({row, rowBytes_}); }
  std::vector<uint8_t> finish() override { return encoder_.finish(); }

 private:
  size_t rowBytes_;
  TiffLzwEncoder encoder_;
};

class DeflateRowEncoder : public TIFFRowEncoder {
 public:
  DeflateRowEncoder(size_t rowBytes, int level) : rowBytes_(rowBytes), deflate_(level) {}
  void encodeRow(const uint8_t* row) override { deflate_.write({row, rowBytes_}); }
  std::vector<uint8_t> finish() override { return deflate_.finish(); }

 private:
  size_t rowBytes_;
  DeflateRows deflate_;
};

class CCITTRowEncoder : public TIFFRowEncoder {
 public:
  explicit CCITTRowEncoder(const StripCodecSetup& s) : encoder_(s.width, s.compression, s.t4Options) {}
  void encodeRow(const uint8_t* row) override { encoder_.encodeRow(row); }
  std::vector<uint8_t> finish() override { return encoder_.finish(); }

 private:
  CCITTEncoder encoder_;
};

}  // namespace

std::unique_ptr<TIFFRowDecoder> makeRowDecoder(const StripCodecSetup& setup, std::span<const uint8_t> strip) {
  switch (setup.compression) {
    case None: return std::make_unique<PlainDecoder>(strip, setup.rowBytes);
    case CCITTHuffman:
    case CCITTGroup3:
    case CCITTGroup4: return std::make_unique<CCITTRowDecoder>(strip, setup);
    case LZW: return std::make_unique<LzwRowDecoder>(strip, setup.rowBytes);
    case AdobeDeflate:
    case Deflate: return std::make_unique<InflateRowDecoder>(strip, setup.rowBytes, setup.rows);
    case PackBits: return std::make_unique<PackBitsRowDecoder>(strip, setup.rowBytes);
    default: return nullptr;
  }
}

std::unique_ptr<TIFFRowEncoder> makeRowEncoder(const StripCodecSetup& setup) {
  switch (setup.compression) {
    case None: return std::make_unique<PlainEncoder>(setup.rowBytes);
    case CCITTHuffman:
    case CCITTGroup3:
    case CCITTGroup4: return std::make_unique<CCITTRowEncoder>(setup);
    case LZW: return std::make_unique<LzwRowEncoder>(setup.rowBytes);
    case AdobeDeflate:
    case Deflate: return std::make_unique<DeflateRowEncoder>(setup.rowBytes, setup.zipLevel);
    case PackBits: return std::make_unique<PackBitsEncoder>(setup.rowBytes);
    default: return nullptr;
  }
}

}  // namespace vm
