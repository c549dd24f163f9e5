/*
 * Turns one row of decoded TIFF samples into pixels of a TIEBitmap row. The constructor classifies
 * the page once into a Kind and a target pixel format: either the nearest native format or
 * ie24RGB. When alpha is wanted, it also locates the alpha sample. convert then dispatches on that
 * kind for each row, writing count pixels starting at x0 of row y, plus alpha bytes when a plane
 * is given. rowBytes gives the packed byte size of a row that callers read before converting.
 * convert writes nothing for the JPEG and None kinds.
 */
#include "io/codecs/tiff/tiff_pixels.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "image/checked_size.h"
#include "image/color_space.h"
#include "image/row_convert.h"
#include "io/codecs/tiff/compress/strip_codec.h"

namespace vm {
namespace {

using namespace tiff_photometric;
using Kind = TIFFPixelConverter::Kind;

bool isGrey(int photometric) { return photometric == WhiteIsZero || photometric == BlackIsZero; }

Kind kindOf(const TIFFPageInfo& page, int photometric) {
  const int s = page.samplesPerPixel, b = page.bitsPerSample;
  const bool floating = page.sampleFormat == 3;
  // Floating point is accepted only as one 32-bit BlackIsZero sample; any other float layout gives
  // None.
  if (floating) return isGrey(photometric) && photometric == BlackIsZero && b == 32 && s == 1 ? Kind::GreyFloat : Kind::None;
  if (isGrey(photometric)) {
    // 1-bit grey is accepted only with a single sample; with extra samples it has no kind.
    if (b == 1) return s == 1 ? Kind::Bilevel : Kind::None;
    if (b >= 2 && b <= 8) return Kind::Grey8;
    if (b == 12 && s == 1) return Kind::Grey12;
    if (b == 16) return Kind::Grey16;
    return Kind::None;
  }
  switch (photometric) {
    // Palette allows 1 to 8 bits with one sample, or an 8-bit index followed by one more sample,
    // which the constructor may take as alpha.
    case Palette: return b >= 1 && b <= 8 && (s == 1 || (s == 2 && b == 8)) ? Kind::Palette : Kind::None;
    // RGB and CMYK need at least 3 or 4 samples respectively (more are allowed) and exactly 8 or
    // 16 bits.
    case RGB: return s >= 3 && b == 8 ? Kind::RGB8 : s >= 3 && b == 16 ? Kind::RGB16 : Kind::None;
    case CMYK: return s >= 4 && b == 8 ? Kind::CMYK8 : s >= 4 && b == 16 ? Kind::CMYK16 : Kind::None;
    case CIELab: return s >= 3 && b == 8 ? Kind::Lab8 : Kind::None;
    case YCbCr:
      // JPEG-compressed YCbCr comes out of the JPEG decoder as colour; raw YCbCr is read in
      // 2 x 1 subsampling only.
      return s == 3 && b == 8 && page.ycbcrSubsamplingH == 2 && page.ycbcrSubsamplingV == 1 ? Kind::YCbCr : Kind::None;
    default: return Kind::None;
  }
}

// Native output keeps the depth only where the exact layout has a bitmap format; anything else
// falls back to ie24RGB. For example, 4-bit palette, RGB16 with a fourth sample and CMYK16 with a
// fifth all fall back.
TIEPixelFormat nativeFormat(Kind kind, const TIFFPageInfo& page) {
  const int s = page.samplesPerPixel, b = page.bitsPerSample;
  switch (kind) {
    case Kind::Palette: return b == 8 && s == 1 ? ie8p : ie24RGB;
    case Kind::Grey8: return b == 8 && s == 1 ? ie8g : ie24RGB;
    case Kind::Grey12:
    case Kind::Grey16: return ie16g;
    case Kind::GreyFloat: return ie32f;
    case Kind::CMYK8: return ieCMYK;
    case Kind::CMYK16: return s == 4 ? ieCMYK : ie24RGB;
    case Kind::RGB16: return s == 3 ? ie48RGB : ie24RGB;
    default: return ie24RGB;
  }
}

// Colour samples and the extra ones a page may have: more than any colour model needs with
// a few alpha and spot channels; it bounds the decoder's row buffers.
constexpr int kMaxSamples = 16;

// Undoes premultiplication by computing c * 255 / a, capped at 255. For example, c 64 with a 128
// gives 127. Zero alpha gives 255.
uint8_t scaleByAlpha(uint8_t c, uint8_t a) { return a == 0 ? 255 : uint8_t(std::min(255, c * 255 / a)); }

}  // namespace

// colorMap_ points into the page's own array, so the page must outlive the converter.
TIFFPixelConverter::TIFFPixelConverter(const TIFFPageInfo& page, bool native, bool withAlpha)
    : photometric_(page.photometric),
      compression_(page.compression),
      samples_(page.samplesPerPixel),
      littleEndian_(page.littleEndian),
      signedSamples_(page.sampleFormat == 2),
      colorMap_(page.colorMap.data()),
      paletteBits_(page.bitsPerSample) {
  // A bilevel page that claims RGB is a fax (white is zero) when CCITT or uncompressed.
  if (photometric_ == RGB && samples_ == 1 && page.bitsPerSample == 1)
    photometric_ = compression_ >= 1 && compression_ <= 4 ? WhiteIsZero : BlackIsZero;
  // Sample counts outside 1..kMaxSamples return here before any kind or format is assigned.
  if (samples_ < 1 || samples_ > kMaxSamples) return;
  if (compression_ == tiff_compression::JPEG || compression_ == tiff_compression::OldJPEG) {
    // JPEG pages with other than 8 bits return before kind_ is set.
    if (page.bitsPerSample != 8) return;
    // The JPEG decoder gives grey, colour or CMYK; old-style JPEG pages are always colour.
    kind_ = Kind::JPEG;
    const bool grey = isGrey(photometric_) && samples_ == 1, cmyk = photometric_ == CMYK && samples_ == 4;
    // Only new-style JPEG with native output keeps single-sample grey as ie8g or 4-sample CMYK as
    // ieCMYK; every other case decodes to ie24RGB.
    format_ = native && compression_ == tiff_compression::JPEG && (grey || cmyk) ? (grey ? ie8g : ieCMYK) : ie24RGB;
    return;
  }
  kind_ = kindOf(page, photometric_);
  if (kind_ == Kind::None) return;
  // Bilevel always targets ie1g, even when native output was not asked for.
  format_ = kind_ == Kind::Bilevel ? ie1g : native ? nativeFormat(kind_, page) : ie24RGB;

  // Fax decoders give white as 1, as ie1g stores it; other data has 0 as black for
  // BlackIsZero.
  const bool fax = compression_ >= tiff_compression::CCITTHuffman && compression_ <= tiff_compression::CCITTGroup4;
  // Traced through the four cases: uncompressed WhiteIsZero inverts, fax WhiteIsZero does not, fax
  // BlackIsZero inverts, and uncompressed BlackIsZero does not.
  invertBilevel_ = photometric_ == WhiteIsZero ? !fax : fax;
  // Pages carrying this Software string get a shift of 4 instead of the usual high byte, so a
  // 12-bit value of 4095 becomes 255.
  if (page.software.compare(0, 15, "Look@Molli v1.1") == 0) grey16Shift_ = 4;  // 12-bit values in 16-bit samples

  // For palette pages the index counts as the single colour sample whatever the photometric says;
  // alpha is searched only among the samples after the colour ones.
  const int colour = kind_ == Kind::Palette ? 1 : page.colorSamples();
  if (!withAlpha || samples_ <= colour) return;
  // The first ExtraSamples entry of type 1 (associated) or 2 (unassociated) becomes alpha. For
  // example, RGB with 5 samples and ExtraSamples {0, 2} puts alpha at sample 4, unassociated.
  for (size_t i = 0; i < page.extraSampleTypes.size() && int(i) < samples_ - colour; ++i) {
    if (page.extraSampleTypes[i] == 1 || page.extraSampleTypes[i] == 2) {
      alphaSample_ = colour + int(i);
      associatedAlpha_ = page.extraSampleTypes[i] == 1;
      return;
    }
  }
  // Without a type: the fourth sample of RGB, the second of grey and of 8-bit palette.
  const bool rgb = kind_ == Kind::RGB8 || kind_ == Kind::RGB16;
  // Fallback when no typed alpha is found: 4-sample RGB uses sample 3; grey or palette with more
  // than one sample uses sample 1.
  if (rgb ? samples_ == 4 : kind_ == Kind::Grey8 || kind_ == Kind::Grey16 || kind_ == Kind::Palette) alphaSample_ = colour;
}

// Returns the packed byte size of a row, rounded up to whole bytes, or nothing on overflow. For
// example, 10 pixels of 3 x 12-bit samples are 360 bits, or 45 bytes; 13 one-bit pixels take 2
// bytes.
std::optional<uint64_t> TIFFPixelConverter::rowBytes(const TIFFPageInfo& page, uint64_t pixels, int samples) {
  // Raw 2 x 1 YCbCr packs two pixels into 4 bytes, and an odd width rounds up to a whole unit, so
  // 5 pixels take 12 bytes.
  if (page.photometric == YCbCr && page.ycbcrSubsamplingH == 2 && page.ycbcrSubsamplingV == 1 && samples == 3 &&
      page.bitsPerSample == 8 && page.compression != tiff_compression::JPEG)
    return checkedMul((pixels + 1) / 2, 4);  // units of Y0 Y1 Cb Cr
  const auto bits = checkedMul(pixels, uint64_t(samples), uint64_t(std::max(page.bitsPerSample, 1)));
  if (!bits) return std::nullopt;
  return (*bits + 7) / 8;
}

uint8_t TIFFPixelConverter::alphaOf(const uint8_t* pixel, int bytesPerSample) const {
  // The most significant byte of the alpha sample.
  const uint8_t* p = pixel + alphaSample_ * bytesPerSample;
  // For 16-bit samples the high byte is the second byte in little-endian data and the first in
  // big-endian data.
  return bytesPerSample == 2 && littleEndian_ ? p[1] : p[0];
}

// When x0 is byte-aligned, whole bytes are copied with the flip applied. The final partial byte is
// merged under a mask that keeps the destination bits past count: with count 13, one byte is
// copied, rest is 5, keep is 0x07, and the top 5 bits come from the source.
void TIFFPixelConverter::convertBilevel(const uint8_t* s, int count, uint8_t* dst, int x0) const {
  const uint8_t flip = invertBilevel_ ? 0xFF : 0x00;
  if (x0 % 8 == 0) {
    uint8_t* out = dst + x0 / 8;
    const int bytes = count / 8;
    for (int i = 0; i < bytes; ++i) out[i] = s[i] ^ flip;
    if (const int rest = count % 8) {
      const uint8_t keep = uint8_t(0xFF >> rest);
      out[bytes] = uint8_t((out[bytes] & keep) | ((s[bytes] ^ flip) & ~keep));
    }
    return;
  }
  // Tiles whose width is not a multiple of 8 (the format asks for 16): bit by bit.
  for (int i = 0; i < count; ++i) {
    // For unaligned x0, each pixel is read MSB first and set or cleared at its own destination
    // bit.
    const bool bit = ((s[i >> 3] ^ flip) >> (7 - (i & 7))) & 1;
    const int x = x0 + i;
    if (bit) dst[x >> 3] |= uint8_t(0x80 >> (x & 7));
    else dst[x >> 3] &= uint8_t(~(0x80 >> (x & 7)));
  }
}

// Reads every samples_-th byte, inverted for WhiteIsZero, into ie8g or grey TRGB. dst is already
// offset to x0 by the caller. memcpy applies only to single-sample BlackIsZero rows going into
// ie8g.
void TIFFPixelConverter::convertGrey(const uint8_t* s, int count, uint8_t* dst, uint8_t* alpha) const {
  const uint8_t flip = photometric_ == WhiteIsZero ? 0xFF : 0x00;
  const size_t step = size_t(samples_);
  if (format_ == ie8g && step == 1 && flip == 0) {
    std::memcpy(dst, s, size_t(count));
  } else if (format_ == ie8g) {
    for (int x = 0; x < count; ++x) dst[x] = s[x * step] ^ flip;
  } else {
    TRGB* out = reinterpret_cast<TRGB*>(dst);
    for (int x = 0; x < count; ++x) {
      const uint8_t v = s[x * step] ^ flip;
      out[x] = TRGB{v, v, v};
    }
  }
  if (alpha)
    for (int x = 0; x < count; ++x) alpha[x] = alphaOf(s + x * step, 1);
}

void TIFFPixelConverter::convert(const uint8_t* s, int count, TIEBitmap& bitmap, TIEBitmap* alphaPlane, int x0, int y) const {
  uint8_t* row = bitmap.Scanline(y);
  // The alpha pointer starts at x0 of the plane's row; it is null unless a plane was given and an
  // alpha sample was found.
  uint8_t* alpha = alphaPlane && hasAlpha() ? alphaPlane->Scanline(y) + x0 : nullptr;
  const size_t step = size_t(samples_);
  TRGB* rgb = reinterpret_cast<TRGB*>(row) + x0;
  switch (kind_) {
    case Kind::None:
    case Kind::JPEG: return;
    case Kind::Bilevel: return convertBilevel(s, count, row, x0);
    case Kind::Grey8: return convertGrey(s, count, row + x0 * (format_ == ie8g ? 1 : 3), alpha);
    case Kind::Grey12:
      for (int x = 0; x < count; ++x) {
        const uint8_t* p = s + (x / 2) * 3;
        // Two 12-bit pixels share three bytes. The even pixel is byte 0 plus the high nibble of
        // byte 1; the odd pixel is the low nibble of byte 1 plus byte 2. For example, bytes AB CD
        // EF give 0xABC and 0xDEF.
        unsigned v = x % 2 == 0 ? unsigned(p[0]) << 4 | p[1] >> 4 : unsigned(p[1] & 0x0F) << 8 | p[2];
        if (photometric_ == WhiteIsZero) v = 4095 - v;
        // Widening repeats the top 4 bits in the low nibble, so 4095 maps to 65535 and 0 stays 0.
        if (format_ == ie16g) reinterpret_cast<uint16_t*>(row)[x0 + x] = uint16_t(v << 4 | v >> 8);
        else rgb[x] = TRGB{uint8_t(v >> 4), uint8_t(v >> 4), uint8_t(v >> 4)};
      }
      return;
    case Kind::Grey16:
      for (int x = 0; x < count; ++x) {
        uint16_t v = word(s + 2 * x * step);
        // Signed BlackIsZero samples are offset by 32768, so -32768 becomes 0.
        if (signedSamples_ && photometric_ == BlackIsZero) v = uint16_t(v + 32768);
        if (photometric_ == WhiteIsZero) v = uint16_t(~v);
        if (format_ == ie16g) reinterpret_cast<uint16_t*>(row)[x0 + x] = v;
        else rgb[x] = TRGB{uint8_t(v >> grey16Shift_), uint8_t(v >> grey16Shift_), uint8_t(v >> grey16Shift_)};
        if (alpha) alpha[x] = alphaOf(s + 2 * x * step, 2);
      }
      return;
    case Kind::GreyFloat:
      for (int x = 0; x < count; ++x) {
        const uint8_t* p = s + 4 * x;
        // The float is assembled in the page's byte order before bit_cast. No sample stride
        // applies because only one sample is allowed.
        const uint32_t bits = littleEndian_ ? uint32_t(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24)
                                            : uint32_t(uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]);
        const float v = std::bit_cast<float>(bits);
        if (format_ == ie32f) reinterpret_cast<float*>(row)[x0 + x] = v;
        else rgb[x] = TRGB{floatToByte(v), floatToByte(v), floatToByte(v)};
      }
      return;
    case Kind::Palette:
      for (int x = 0; x < count; ++x) {
        // 1-bit palettes take the index bit by bit, MSB first; deeper palettes read one byte at
        // each sample step.
        const uint8_t index = paletteBits_ == 1 ? (s[x >> 3] >> (7 - (x & 7))) & 1 : s[x * step];
        if (format_ == ie8p) row[x0 + x] = index;
        else rgb[x] = colorMap_[index];
        if (alpha) alpha[x] = alphaOf(s + x * step, 1);
      }
      return;
    case Kind::RGB8:
      // Plain 3-sample RGB goes through the row helper; extra samples take the per-pixel loop with
      // alpha.
      if (samples_ == 3) return rgbBytesToBGR(s, rgb, count);
      for (int x = 0; x < count; ++x) {
        const uint8_t* p = s + x * step;
        TRGB c{p[2], p[1], p[0]};
        if (alpha) {
          const uint8_t a = alpha[x] = alphaOf(p, 1);
          if (associatedAlpha_) c = TRGB{scaleByAlpha(c.b, a), scaleByAlpha(c.g, a), scaleByAlpha(c.r, a)};
        }
        rgb[x] = c;
      }
      return;
    case Kind::RGB16:
      for (int x = 0; x < count; ++x) {
        const uint8_t* p = s + 2 * x * step;
        if (format_ == ie48RGB) {
          reinterpret_cast<TRGB48*>(row)[x0 + x] = TRGB48{word(p), word(p + 2), word(p + 4)};
        } else {
          // TRGB is filled blue first, so the red word at p comes last; each channel keeps its
          // high byte.
          rgb[x] = TRGB{uint8_t(word(p + 4) >> 8), uint8_t(word(p + 2) >> 8), uint8_t(word(p) >> 8)};
        }
        if (alpha) alpha[x] = alphaOf(p, 2);
      }
      return;
    case Kind::CMYK8:
    case Kind::CMYK16: {
      const int wide = kind_ == Kind::CMYK16 ? 2 : 1;
      std::vector<TCMYK> cmyk(static_cast<size_t>(count));
      for (int x = 0; x < count; ++x) {
        const uint8_t* p = s + size_t(wide) * x * step;
        const auto ink = [&](int i) { return wide == 2 ? uint8_t(word(p + 2 * i) >> 8) : p[i]; };
        // Each ink is stored as 255 minus the sample; for 16-bit pages the high byte of the sample
        // is used first.
        cmyk[size_t(x)] = TCMYK{uint8_t(255 - ink(0)), uint8_t(255 - ink(1)), uint8_t(255 - ink(2)), uint8_t(255 - ink(3))};
        if (alpha) alpha[x] = alphaOf(p, wide);
      }
      if (format_ == ieCMYK) std::memcpy(row + 4 * x0, cmyk.data(), cmyk.size() * sizeof(TCMYK));
      else cmykRowToRGB(cmyk.data(), rgb, count);
      return;
    }
    case Kind::Lab8: {
      std::vector<TCIELab> lab(static_cast<size_t>(count));
      for (int x = 0; x < count; ++x) {
        const uint8_t* p = s + x * step;
        // L is read unsigned, while a and b are read as signed bytes.
        lab[size_t(x)] = TCIELab{p[0], int8_t(p[1]), int8_t(p[2])};
      }
      labRowToRGB(lab.data(), rgb, count);
      return;
    }
    case Kind::YCbCr:
      for (int x = 0; x < count; ++x) {
        const uint8_t* unit = s + (x / 2) * 4;
        // Each pixel pair shares one Cb and one Cr, and pixel x takes its Y from position x % 2 in
        // its unit. For example, Y 100 with Cb and Cr of 128 gives grey 100.
        const double Y = unit[x % 2], cb = unit[2] - 128.0, cr = unit[3] - 128.0;
        const auto clamp = [](double v) { return uint8_t(std::clamp(int(v), 0, 255)); };
        rgb[x] = TRGB{clamp(Y + 1.772 * cb), clamp(Y - 0.34414 * cb - 0.71414 * cr), clamp(Y + 1.402 * cr)};
      }
      return;
  }
}

}  // namespace vm
