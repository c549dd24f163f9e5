// Decoding one GIF frame: the engine's LZW functions (image data in sub-blocks, interlaced or
// not), the checks before a frame's indices are allocated, and the frame alone as a bitmap.
#include "io/codecs/gif/gif_frame.h"

#include <cstring>

#include "image/checked_size.h"
#include "io/codecs/common/lzw.h"
#include "io/stream_reader.h"

namespace vm {
namespace {

// The data sub-blocks up to the empty one (or the end of the data), joined.
std::vector<uint8_t> gatherSubBlocks(StreamReader& in) {
  // Each sub-block is a length byte n followed by n bytes, and a zero length ends the sequence. A
  // failed read of the length byte also ends it, so a truncated file yields what was gathered so
  // far. Example: 03 a b c 02 d e 00 gives abcde.
  std::vector<uint8_t> data;
  for (;;) {
    const uint8_t n = in.u8();
    if (!in.ok() || n == 0) return data;
    const size_t at = data.size();
    data.resize(at + n);
    const size_t got = in.readSome(data.data() + at, n);
    // On a short read the buffer is trimmed to the bytes actually received, so no unread padding
    // reaches the decoder, and the walk stops.
    if (got < n) {
      data.resize(at + got);
      return data;
    }
  }
}

}  // namespace

// Returns a reference to a function-local static, so callers can replace the default by assigning
// through it. engineDecoder compares against it to choose row-by-row decoding.
TGIFLZWDecompFunc& DefGIF_LZWDECOMPFUNC() {
  static TGIFLZWDecompFunc function = GIFDefaultLZWDecompress;
  return function;
}

TGIFLZWCompFunc& DefGIF_LZWCOMPFUNC() {
  static TGIFLZWCompFunc function = GIFDefaultLZWCompress;
  return function;
}

void GIFDefaultLZWDecompress(TIEStream& Stream, int Height, int Width, uint8_t* Output, bool Interlaced,
                             int ColorCount) {
  // On a bad minimum code size or corrupt data the stream is put back here. decodeGifRows reads a
  // position equal to the image data's start as failure.
  const int64_t start = Stream.Position();
  StreamReader in(Stream);
  const int minCodeSize = in.u8();
  if (!in.ok() || !GifLzwDecoder::validMinCodeSize(minCodeSize)) {
    Stream.Seek(start);
    return;
  }
  const std::vector<uint8_t> codes = gatherSubBlocks(in);
  const size_t pixels = size_t(Width) * size_t(Height);
  // Interlaced data are decoded into a file-order buffer and then scattered to display rows; other
  // data go straight into Output, which must hold Width x Height bytes.
  std::vector<uint8_t> fileOrder(Interlaced ? pixels : 0);
  uint8_t* target = Interlaced ? fileOrder.data() : Output;
  const auto result = GifLzwDecoder(minCodeSize, ColorCount).decode(codes, {target, pixels});
  // Pixels the data do not reach are set to index 0. This happens before the corruption check, so
  // Output is fully defined even on failure.
  std::memset(target + result.written, 0, pixels - result.written);
  if (result.status == GifLzwDecoder::Status::Corrupt) {
    Stream.Seek(start);
    return;
  }
  if (Interlaced) {
    // File-order row index maps to display row y. Example, height 10: file rows 0..9 are display
    // rows 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
    forEachInterlacedRow(Height, [&](int index, int y) {
      std::memcpy(Output + size_t(y) * Width, target + size_t(index) * Width, size_t(Width));
    });
  }
}

void GIFDefaultLZWCompress(TIEStream& Stream, int Height, int Width, int BitsPerPixel, const uint8_t* Indices,
                           bool Interlaced) {
  // Rows go to the encoder in the order the file stores them, so the decoder's
  // forEachInterlacedRow puts them back in display order.
  GifLzwEncoder encoder(BitsPerPixel);
  auto encodeRow = [&](int y) { encoder.encode({Indices + size_t(y) * Width, size_t(Width)}); };
  if (Interlaced) {
    forEachInterlacedRow(Height, [&](int, int y) { encodeRow(y); });
  } else {
    for (int y = 0; y < Height; ++y) encodeRow(y);
  }
  const std::vector<uint8_t> codes = encoder.finish();
  // Sub-blocks of at most 254 bytes, then the empty one.
  constexpr size_t kBlock = 254;
  std::vector<uint8_t> out;
  // One length byte per started block plus the code-size byte and the terminator. Example: 600
  // code bytes give blocks of 254, 254 and 92, so 600 + 2 + 3 = 605 bytes.
  out.reserve(codes.size() + codes.size() / kBlock + 3);
  out.push_back(uint8_t(GifLzwEncoder::minimumCodeSize(BitsPerPixel)));
  for (size_t at = 0; at < codes.size(); at += kBlock) {
    const size_t n = std::min(kBlock, codes.size() - at);
    out.push_back(uint8_t(n));
    out.insert(out.end(), codes.begin() + long(at), codes.begin() + long(at + n));
  }
  out.push_back(0);
  Stream.WriteAll(out.data(), out.size());
}

GifFrameCheck checkGifFrame(TIEStream& stream, const GifFrame& frame) {
  // Zero-sized frames are caught before the budget check, so a 0 x N frame is Empty, never
  // OverLimit.
  if (frame.width == 0 || frame.height == 0) return GifFrameCheck::Empty;
  if (!withinPixelBudget(frame.width, frame.height)) return GifFrameCheck::OverLimit;
  // A frame this wide or tall with almost no data behind it is a damaged header.
  if ((frame.width > 65000 || frame.height > 65000) && stream.Size() - frame.dataPosition < 2000)
    return GifFrameCheck::Implausible;
  return GifFrameCheck::Ok;
}

namespace {

// The engine's own decoder is run row by row; a function set in its place gets the whole
// frame's buffer.
bool engineDecoder(const TIOParams& params) {
  // A function set in the parameters always takes the whole-buffer route, even when it is the
  // default function.
  if (params.GIF_LZWDecompFunc) return false;
  using Function = void (*)(TIEStream&, int, int, uint8_t*, bool, int);
  // target() gives null unless the stored callable is exactly a plain function pointer of this
  // type; anything else takes the whole-buffer route.
  const Function* f = DefGIF_LZWDECOMPFUNC().target<Function>();
  return f && *f == GIFDefaultLZWDecompress;
}

// Calls row(displayRow, indices) for every row of the frame, in the order the file stores them
// (rows the data do not reach hold index 0). False when the data cannot be decoded: the stream
// is then back where the image data start.
using GifRowFunction = std::function<void(int y, const uint8_t* indices)>;
bool decodeGifRows(TIEStream& stream, const GifFrame& frame, const GifScreen& screen, const TIOParams& params,
                   const GifRowFunction& row) {
  const GifColorTable& table = frame.table(screen);
  // Without any table every byte value counts as a colour, so the decoder gets 256.
  const int colorCount = table.present() ? table.count() : 256;
  const size_t width = size_t(frame.width);
  if (!stream.Seek(frame.dataPosition)) return false;
  if (!engineDecoder(params)) {
    const TGIFLZWDecompFunc& decompress = params.GIF_LZWDecompFunc ? params.GIF_LZWDecompFunc : DefGIF_LZWDECOMPFUNC();
    if (!decompress) return false;
    // The buffer starts at 0, so rows the function never writes hold index 0.
    std::vector<uint8_t> indices(width * size_t(frame.height), 0);
    decompress(stream, frame.height, frame.width, indices.data(), frame.interlaced, colorCount);
    // A replaced function reports failure only by leaving the stream where the image data start,
    // as GIFDefaultLZWDecompress does. A function that reads nothing therefore also counts as
    // failure.
    if (stream.Position() == frame.dataPosition) return false;
    for (int y = 0; y < frame.height; ++y) row(y, indices.data() + size_t(y) * width);
    return true;
  }
  // Mirrors GIFDefaultLZWDecompress but decodes one row at a time into a row buffer of width
  // bytes, so no full-frame index buffer is needed.
  StreamReader in(stream);
  const int minCodeSize = in.u8();
  if (!in.ok() || !GifLzwDecoder::validMinCodeSize(minCodeSize)) {
    stream.Seek(frame.dataPosition);
    return false;
  }
  const std::vector<uint8_t> codes = gatherSubBlocks(in);
  GifLzwDecoder decoder(minCodeSize, colorCount);
  decoder.start(codes);
  std::vector<uint8_t> indices(width);
  const auto next = [&](int, int y) {
    // The decoder yields rows in file order, so the file-order index is not needed. The row's tail
    // past a short read is zeroed.
    const size_t got = decoder.read(indices);
    std::memset(indices.data() + got, 0, width - got);
    row(y, indices.data());
  };
  if (frame.interlaced) {
    forEachInterlacedRow(frame.height, next);
  } else {
    for (int y = 0; y < frame.height; ++y) next(y, y);
  }
  // Corruption is checked only after every row has been delivered, so row() has already seen all
  // rows, zero-filled past the damage, when false comes back.
  if (decoder.status() == GifLzwDecoder::Status::Corrupt) {
    stream.Seek(frame.dataPosition);
    return false;
  }
  return true;
}

}  // namespace

bool decodeGifFrame(TIEStream& stream, const GifFrame& frame, const GifScreen& screen, const TIOParams& params,
                    std::vector<uint8_t>& indices) {
  const size_t width = size_t(frame.width);
  // Rows are copied to their display position, so an interlaced frame ends up in display order.
  indices.resize(width * size_t(frame.height));
  return decodeGifRows(stream, frame, screen, params, [&](int y, const uint8_t* row) {
    std::memcpy(indices.data() + size_t(y) * width, row, width);
  });
}

TIEPixelFormat gifFramePixelFormat(const GifScreen& screen, const GifFrame& frame, bool native) {
  // The bilevel check comes first, so a black-and-white table gives ie1g even when native formats
  // are asked for.
  if (frame.table(screen).isBlackWhite()) return ie1g;
  return native ? ie8p : ie24RGB;
}

GifFrameRead readGifFrameBitmap(TIEStream& stream, const GifFrame& frame, const GifScreen& screen,
                                const TIOParams& params, TIEBitmap& bitmap) {
  const TIEPixelFormat format = gifFramePixelFormat(screen, frame, params.NativePixelFormat);
  if (!bitmap.Allocate(frame.width, frame.height, format)) return GifFrameRead::NoMemory;
  const GifColorTable& table = frame.table(screen);
  const auto colors = table.lookup();
  if (format == ie8p) {
    // All 256 entries are set from lookup(), so an index past the table shows black. PaletteUsed
    // is the table's size, or 256 with no table.
    for (int i = 0; i < 256; ++i) bitmap.SetPalette(i, colors[size_t(i)]);
    bitmap.SetPaletteUsed(table.present() ? table.count() : 256);
  }
  // Pixels of the transparent index become transparent; an alpha plane with none is dropped.
  TIEBitmap* alpha = frame.transparent ? bitmap.AlphaChannel() : nullptr;
  // Allocating the alpha plane failed.
  if (frame.transparent && !alpha) return GifFrameRead::NoMemory;
  bool anyTransparent = false;
  const size_t width = size_t(frame.width);
  const bool decoded = decodeGifRows(stream, frame, screen, params, [&](int y, const uint8_t* src) {
    uint8_t* row = bitmap.Scanline(y);
    if (format == ie1g) {
      // Only index 1 sets a bit, most significant bit first; isBlackWhite makes entry 1 white.
      // Example: x = 10 sets 0x20 in byte 1.
      std::memset(row, 0, size_t(bitmap.RowLen()));
      for (size_t x = 0; x < width; ++x)
        if (src[x] == 1) row[x >> 3] |= uint8_t(0x80 >> (x & 7));
    } else if (format == ie8p) {
      std::memcpy(row, src, width);
    } else {
      TRGB* dst = reinterpret_cast<TRGB*>(row);
      // lookup() holds 256 entries, so every byte value is in range.
      for (size_t x = 0; x < width; ++x) dst[x] = colors[src[x]];
    }
    if (alpha) {
      uint8_t* a = alpha->Scanline(y);
      for (size_t x = 0; x < width; ++x) {
        const bool clear = src[x] == frame.transparentIndex;
        a[x] = clear ? 0 : 255;
        anyTransparent |= clear;
      }
    }
  });
  if (!decoded) return GifFrameRead::Damaged;
  // The plane is dropped only after a good decode; a Damaged result returns earlier with the rows
  // written so far.
  if (alpha && !anyTransparent) bitmap.RemoveAlphaChannel(false);
  return GifFrameRead::Ok;
}

}  // namespace vm
