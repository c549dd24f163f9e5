/*
 * Holds the engine's default LZW functions, each reachable and replaceable through a function
 * reference, and the strip reader that decoding shares with the page reader. TIFFLzwStrip chooses
 * its decoder once, from the strip's first bytes, and uses it for every later row.
 * TIFFDefaultLZWDecompress keeps one such reader and a row buffer inside the caller's shared state
 * between calls. TIFFDefaultLZWCompress keeps its encoder there until a call with a null input
 * flushes it.
 */
#include "io/codecs/tiff/compress/tiff_lzw.h"

#include <cstring>

#include "io/stream.h"

namespace vm {

// A function-local static is set on first use, and every caller gets the same assignable function.
TTIFFLZWDecompFunc& DefTIFF_LZWDECOMPFUNC() {
  static TTIFFLZWDecompFunc function = TIFFDefaultLZWDecompress;
  return function;
}

TTIFFLZWCompFunc& DefTIFF_LZWCOMPFUNC() {
  static TTIFFLZWCompFunc function = TIFFDefaultLZWCompress;
  return function;
}

bool isOldStyleLZW(std::span<const uint8_t> strip) { return strip.size() >= 2 && strip[0] == 0 && (strip[1] & 1); }

TIFFLzwStrip::TIFFLzwStrip(std::span<const uint8_t> data, bool reversedBits) {
  if (reversedBits) {
    // The reversed copy lives in reversed_, so the decoder reads memory that this object owns
    // rather than the caller's bytes.
    reversed_.assign(data.begin(), data.end());
    reverseBitsOfBytes(reversed_.data(), reversed_.size());
    data = reversed_;
  }
  if (isOldStyleLZW(data)) {
    oldStyle_.emplace(8);  // 8-bit literals: clear code 256, end code 257, 9-bit codes first
    oldStyle_->start(data);
  } else {
    modern_.emplace(data);
  }
}

bool TIFFLzwStrip::readRow(std::span<uint8_t> row) {
  // The constructor sets exactly one of modern_ and oldStyle_.
  const size_t n = modern_ ? modern_->read(row) : oldStyle_->read(row);
  // n is the number of bytes the decoder gave; the rest of the row is zeroed.
  std::memset(row.data() + n, 0, row.size() - n);
  return modern_ ? !modern_->failed() : oldStyle_->status() != GifLzwDecoder::Status::Corrupt;
}

namespace {

struct DecompressState {
  DecompressState(std::span<const uint8_t> data, bool reversedBits, size_t rowBytes)
      : strip(data, reversedBits), row(rowBytes) {}
  TIFFLzwStrip strip;
  std::vector<uint8_t> row;
};

}  // namespace

const uint8_t* TIFFDefaultLZWDecompress(std::span<const uint8_t> CompBuf, int LineSize, std::shared_ptr<void>& Id,
                                        int FillOrder) {
  // An empty buffer or a negative LineSize ends the strip: the state is dropped and nothing is
  // returned.
  if (CompBuf.empty() || LineSize < 0) {
    Id.reset();
    return nullptr;
  }
  // The strip is bound on the first call only. Later calls read on from it and ignore CompBuf.
  if (!Id) Id = std::make_shared<DecompressState>(CompBuf, FillOrder == 2, size_t(LineSize));
  auto& state = *std::static_pointer_cast<DecompressState>(Id);
  // Resizing on every call follows a LineSize that changes between rows.
  state.row.resize(size_t(LineSize));
  // The pointer points into the state's row buffer, so it stays valid only until the next call.
  return state.strip.readRow(state.row) ? state.row.data() : nullptr;
}

void TIFFDefaultLZWCompress(const uint8_t* indata, int inputlen, TIEStream& outstream, std::shared_ptr<void>& id) {
  if (!id) id = std::make_shared<TiffLzwEncoder>();
  auto& encoder = *std::static_pointer_cast<TiffLzwEncoder>(id);
  if (indata) {
    encoder.encode({indata, size_t(std::max(inputlen, 0))});
    return;
  }
  // A null input ends the strip: the encoder's remaining codes go to the stream and the state is
  // dropped, so the next call starts a new encoder.
  const std::vector<uint8_t> codes = encoder.finish();
  outstream.WriteAll(codes.data(), codes.size());
  id.reset();
}

bool isEngineLZWDecompress(const TTIFFLZWDecompFunc& f) {
  using Function = const uint8_t* (*)(std::span<const uint8_t>, int, std::shared_ptr<void>&, int);
  // target gives a pointer only when the std::function holds a plain function pointer of exactly
  // this type. A lambda that wraps the default therefore does not count.
  const Function* target = f.target<Function>();
  return target && *target == TIFFDefaultLZWDecompress;
}

}  // namespace vm
