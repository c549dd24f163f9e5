/*
 * Chooses, by a TIFF Compression value, a row decoder for one strip's bytes or a row encoder for
 * one strip, both behind the TIFFRowDecoder and TIFFRowEncoder interfaces. A decoder wraps one
 * codec over the strip and is asked for rows in order, each rowBytes long, with the codec keeping
 * its read position between calls. An encoder takes rows in order and hands over the whole coded
 * strip from finish(). LZW decoding takes one of two routes: the engine's own strip reader, or a
 * caller-set function whose returned row is copied out. Compressions without a case get no codec.
 */
#include "io/codecs/tiff/compress/strip_codec.h"

#include <algorithm>
#include <cstring>

#include "io/codecs/tiff/compress/tiff_lzw.h"
#include "io/codecs/tiff/compress/ccitt_decoder.h"
#include "io/codecs/tiff/compress/ccitt_encoder.h"
#include "io/codecs/tiff/compress/deflate.h"
#include "io/codecs/tiff/compress/packbits.h"
#include "io/stream.h"

namespace vm {
namespace {

using namespace tiff_compression;

// Copies rows straight from the strip and zeroes whatever the strip cannot fill. Example: rowBytes
// 100 with 30 bytes left gives 30 copied bytes and 70 zeros; pos_ then equals the strip size, so
// every later row is all zeros.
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

// The PackBitsDecoder keeps its position in the strip between calls, which is why rows must be
// asked for in order.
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
  // A fillOrder of 2 makes the strip reader reverse the bits of each byte itself, because LZW
  // strips reach this point as stored.
  LzwRowDecoder(std::span<const uint8_t> data, const StripCodecSetup& s)
      : strip_(data, s.fillOrder == 2), rowBytes_(s.rowBytes) {}
  // A strip that cannot be decoded comes back as false, which fails the page.
  bool decodeRow(uint8_t* row) override { return strip_.readRow({row, rowBytes_}); }

 private:
  TIFFLzwStrip strip_;
  size_t rowBytes_;
};

// An LZW decoder the caller set: the rows it returns are copied out.
class LzwFunctionRowDecoder : public TIFFRowDecoder {
 public:
  // state_ carries the function's own state from one row to the next; it stays empty until the
  // function sets it.
  LzwFunctionRowDecoder(std::span<const uint8_t> data, const StripCodecSetup& s)
      : data_(data), decompress_(s.lzwDecompress), rowBytes_(s.rowBytes), fillOrder_(s.fillOrder) {}
  ~LzwFunctionRowDecoder() override {
    // Runs only when the function left something in state_, so a strip that was never decoded
    // makes no extra call.
    if (state_) decompress_({}, int(rowBytes_), state_, fillOrder_);  // the strip's end frees the state
  }
  bool decodeRow(uint8_t* row) override {
    // Zeroing first means that a strip with no bytes, and a failed call, both leave an empty row,
    // as the interface promises.
    std::memset(row, 0, rowBytes_);
    if (data_.empty()) return true;
    // The function takes the row length as an int, so longer rows cannot be passed to it.
    if (rowBytes_ > size_t(INT32_MAX)) return false;
    const uint8_t* decoded = decompress_(data_, int(rowBytes_), state_, fillOrder_);
    if (!decoded) return false;
    std::memcpy(row, decoded, rowBytes_);
    return true;
  }

 private:
  std::span<const uint8_t> data_;
  TTIFFLZWDecompFunc decompress_;
  size_t rowBytes_;
  int fillOrder_;
  std::shared_ptr<void> state_;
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
  // The fax decoder works on pixels, so it gets the width rather than rowBytes.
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
  // Moving out_ leaves the encoder holding nothing once the strip is handed over.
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
  explicit LzwRowEncoder(const StripCodecSetup& s) : compress_(s.lzwCompress), rowBytes_(s.rowBytes) {}
  // The int cast holds because makeRowEncoder refuses rows longer than INT32_MAX.
  void encodeRow(const uint8_t* row) override { compress_(row, int(rowBytes_), out_, state_); }
  std::vector<uint8_t> finish() override {
    // A null row tells the function to flush its last codes into out_. The engine's own function
    // also clears state_ at that point.
    compress_(nullptr, 0, out_, state_);
    return out_.TakeData();
  }

 private:
  TTIFFLZWCompFunc compress_;
  size_t rowBytes_;
  TIEMemoryStream out_;
  std::shared_ptr<void> state_;
};

class DeflateRowEncoder : public TIFFRowEncoder {
 public:
  // zipLevel -1 leaves the choice of level to the library.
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

// OldJPEG, JPEG and any unknown value fall to default and give nullptr.
std::unique_ptr<TIFFRowDecoder> makeRowDecoder(const StripCodecSetup& setup, std::span<const uint8_t> strip) {
  switch (setup.compression) {
    case None: return std::make_unique<PlainDecoder>(strip, setup.rowBytes);
    case CCITTHuffman:
    case CCITTGroup3:
    case CCITTGroup4: return std::make_unique<CCITTRowDecoder>(strip, setup);
    case LZW:
      // An empty lzwDecompress, or one holding the engine's own function, reads through
      // TIFFLzwStrip directly. This saves the copy of each row that LzwFunctionRowDecoder makes.
      if (!setup.lzwDecompress || isEngineLZWDecompress(setup.lzwDecompress))
        return std::make_unique<LzwRowDecoder>(strip, setup);
      return std::make_unique<LzwFunctionRowDecoder>(strip, setup);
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
    case LZW:
      // LZW encoding needs a function set by the caller, and that function takes the row length as
      // an int.
      if (!setup.lzwCompress || setup.rowBytes > size_t(INT32_MAX)) return nullptr;
      return std::make_unique<LzwRowEncoder>(setup);
    case AdobeDeflate:
    case Deflate: return std::make_unique<DeflateRowEncoder>(setup.rowBytes, setup.zipLevel);
    case PackBits: return std::make_unique<PackBitsEncoder>(setup.rowBytes);
    default: return nullptr;
  }
}

}  // namespace vm
