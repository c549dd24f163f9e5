// Reads PBM, PGM and PPM files, text and binary, 8 and 16 bits.
//
// Samples are scaled to the bitmap's range with Trunc(v / max x 255) (x 65535 for the native
// 16-bit formats); samples above the maximum count as the maximum, and a maximum of 0 or
// above 65535 is refused. A file that ends early loads what it holds and the load succeeds:
// the missing samples are 0, as if the file went on with zeros (white in a bitmap, where the
// file's 0 is white; black in grey and colour images).
#include <algorithm>
#include <cstring>
#include <vector>

#include "image/checked_size.h"
#include "image/row_convert.h"
#include "io/codecs/pnm/pnm_format.h"

namespace vm {
namespace {

// Maps a sample 0..max to 0..range as Trunc(v / max x range), in exact integer arithmetic,
// clamping v to max.
class SampleScale {
 public:
  SampleScale(int64_t maxValue, int range) : max_(maxValue), range_(range) {}
  int operator()(int64_t v) const {
    if (v >= max_) return range_;
    return int(v * range_ / max_);
  }
  bool identity() const { return max_ == range_; }

 private:
  int64_t max_;
  int range_;
};

class PnmReader {
 public:
  PnmReader(TIEStream& stream, TIEBitmap& bitmap, const PnmHeader& header, TProgressRec& progress)
      : stream_(stream), bitmap_(bitmap), h_(header), progress_(progress) {}

  void read(bool native16) {
    const int width = int(h_.width);
    switch (h_.kind) {
      case 1: readPlainBits(width); break;
      case 2:
      case 3: readPlainSamples(width); break;
      case 4: readBinaryBits(width); break;
      default:
        if (h_.maxValue < 256) readBinary8(width);
        else if (native16) readBinary16Native(width);
        else readBinary16(width);
    }
  }

 private:
  int height() const { return int(h_.height); }
  bool allocate(TIEPixelFormat format) {
    if (bitmap_.Allocate(int(h_.width), height(), format)) return true;
    progress_.failOverLimit(h_.width, h_.height);
    return false;
  }
  // Reports the row and says whether to go on.
  bool rowDone() {
    progress_.advance();
    return !progress_.aborted();
  }
  // Reads n bytes, zero-filling what the stream no longer has.
  void readBytes(uint8_t* dst, size_t n) {
    size_t got = stream_.Read(dst, n);
    if (got < n) std::memset(dst + got, 0, n - got);
  }

  void readPlainBits(int width) {
    if (!allocate(ie1g)) return;
    bitmap_.Fill(1);  // pixels the file does not reach stay white, as a sample "0" would make them
    int c = 0;
    for (int y = 0; y < height() && c >= 0; ++y) {
      for (int x = 0; x < width;) {
        c = stream_.ReadByte();
        if (c < 0) break;
        if (c != '0' && c != '1') continue;
        bitmap_.SetPixels_ie1g(x++, y, c == '0');
      }
      if (!rowDone()) return;
    }
  }

  void readPlainSamples(int width) {
    if (!allocate(ie24RGB)) return;
    PnmTokenizer tokens(stream_, nullptr);
    const SampleScale scale(h_.maxValue, 255);
    auto sample = [&] { return uint8_t(scale(std::max<int64_t>(tokens.nextNumber().value_or(0), 0))); };
    for (int y = 0; y < height(); ++y) {
      TRGB* row = bitmap_.GetPPixels_ie24RGB(0, y);
      for (int x = 0; x < width; ++x) {
        if (h_.colour()) {
          row[x].r = sample();
          row[x].g = sample();
          row[x].b = sample();
        } else {
          const uint8_t v = sample();
          row[x] = TRGB{v, v, v};
        }
      }
      if (!rowDone()) return;
    }
  }

  void readBinaryBits(int width) {
    if (!allocate(ie1g)) return;
    const size_t bytes = (size_t(width) + 7) / 8;
    for (int y = 0; y < height(); ++y) {
      uint8_t* row = bitmap_.Scanline(y);
      readBytes(row, bytes);
      for (size_t i = 0; i < bytes; ++i) row[i] = uint8_t(~row[i]);  // the file's 1 is black
      if (!rowDone()) return;
    }
  }

  // Colour samples are read straight into the bitmap row and put into b, g, r order there.
  void readBinary8(int width) {
    if (!allocate(ie24RGB)) return;
    const SampleScale scale(h_.maxValue, 255);
    uint8_t lut[256];
    for (int v = 0; v < 256; ++v) lut[v] = uint8_t(scale(v));
    std::vector<uint8_t> grey(h_.colour() ? 0 : size_t(width));
    const auto expandGrey = directRowConverter(ie8g, ie24RGB);
    const RowContext ctx;
    for (int y = 0; y < height(); ++y) {
      uint8_t* row = bitmap_.Scanline(y);
      uint8_t* samples = h_.colour() ? row : grey.data();
      const size_t count = h_.colour() ? size_t(width) * 3 : size_t(width);
      readBytes(samples, count);
      if (!scale.identity())
        for (size_t i = 0; i < count; ++i) samples[i] = lut[samples[i]];
      if (h_.colour()) rgbBytesToBGR(row, reinterpret_cast<TRGB*>(row), width);
      else expandGrey(grey.data(), row, width, ctx);
      if (!rowDone()) return;
    }
  }

  // 16-bit samples to 8-bit ie24RGB.
  void readBinary16(int width) {
    if (!allocate(ie24RGB)) return;
    const int channels = h_.colour() ? 3 : 1;
    const SampleScale scale(h_.maxValue, 255);
    std::vector<uint8_t> buffer(size_t(width) * channels * 2);
    for (int y = 0; y < height(); ++y) {
      readBytes(buffer.data(), buffer.size());
      TRGB* row = bitmap_.GetPPixels_ie24RGB(0, y);
      const uint8_t* p = buffer.data();
      for (int x = 0; x < width; ++x) {
        if (channels == 3) {
          row[x].r = uint8_t(scale(loadBE16(p)));
          row[x].g = uint8_t(scale(loadBE16(p + 2)));
          row[x].b = uint8_t(scale(loadBE16(p + 4)));
          p += 6;
        } else {
          const uint8_t v = uint8_t(scale(loadBE16(p)));
          row[x] = TRGB{v, v, v};
          p += 2;
        }
      }
      if (!rowDone()) return;
    }
  }

  // 16-bit samples kept at 16 bits: ie16g or ie48RGB.
  void readBinary16Native(int width) {
    const int channels = h_.colour() ? 3 : 1;
    if (!allocate(channels == 3 ? ie48RGB : ie16g)) return;
    const SampleScale scale(h_.maxValue, 65535);
    std::vector<uint8_t> buffer(size_t(width) * channels * 2);
    for (int y = 0; y < height(); ++y) {
      readBytes(buffer.data(), buffer.size());
      auto* row = reinterpret_cast<uint16_t*>(bitmap_.Scanline(y));  // r, g, b words or grey
      for (size_t i = 0; i < size_t(width) * channels; ++i) row[i] = uint16_t(scale(loadBE16(&buffer[2 * i])));
      if (!rowDone()) return;
    }
  }

  TIEStream& stream_;
  TIEBitmap& bitmap_;
  const PnmHeader& h_;
  TProgressRec& progress_;
};

}  // namespace

void PXMReadStream(TIEStream& Stream, TIEBitmap& Bitmap, TIOParams& IOParams, TProgressRec& Progress, bool Preview) {
  IOParams.PXM_Comments.clear();
  const PnmHeader header = readPnmHeader(Stream, &IOParams.PXM_Comments);
  if (header.kind == 0) return Progress.fail("not a portable anymap");
  if (header.width <= 0 || header.height <= 0) return Progress.fail("invalid PNM image size");
  if (header.hasMaxValue() && (header.maxValue < 1 || header.maxValue > 65535))
    return Progress.fail("invalid PNM maximum sample value");
  if (!withinPixelBudget(header.width, header.height)) return Progress.failOverLimit(header.width, header.height);

  const bool wide = header.hasMaxValue() && header.maxValue >= 256 && header.binary();
  IOParams.Width = IOParams.OriginalWidth = int(header.width);
  IOParams.Height = IOParams.OriginalHeight = int(header.height);
  IOParams.BitsPerSample = header.bilevel() ? 1 : wide ? 16 : 8;
  IOParams.SamplesPerPixel = header.colour() ? 3 : 1;
  IOParams.SetDpiX(IEGlobalSettings().DefaultDPIX);
  IOParams.SetDpiY(IEGlobalSettings().DefaultDPIY);
  IOParams.SetImageCount(1);
  IOParams.ColorMap.clear();
  if (Preview) return;

  Progress.startUnits(int(header.height));
  PnmReader(Stream, Bitmap, header, Progress).read(IOParams.NativePixelFormat);
}

}  // namespace vm
