// Writes PNG files through libpng.
//
// The parameters choose the kind of file: SamplesPerPixel 1 gives a palette or grey file
// (BitsPerSample 1: a bilevel one), anything else 8-bit RGB, with an alpha channel when the
// bitmap's alpha plane is not entirely opaque. Palettes come from TIEQuantizer, and an image
// the quantizer finds grey is written as grey levels instead. Palette files are 8-bit; a
// palette with transparency keeps entry 0 for the transparent pixels.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "image/color_space.h"
#include "image/exception.h"
#include "image/quantizer.h"
#include "image/row_convert.h"
#include "io/codecs/common/latin1.h"
#include "io/codecs/png/png_format.h"
#include "io/codecs/png/png_library.h"

namespace vm {
namespace {

enum class Output { Bilevel, Grey, Palette, TransparentPalette, RGB, RGBA };

constexpr int kFilterMasks[] = {PNG_FILTER_NONE, PNG_FILTER_SUB, PNG_FILTER_PAETH, PNG_FILTER_UP, PNG_FILTER_AVG, PNG_ALL_FILTERS};

std::unique_ptr<TIEBitmap> convertedCopy(const TIEBitmap& source, TIEPixelFormat format) {
  auto copy = std::make_unique<TIEBitmap>(source);
  copy->RemoveAlphaChannel();
  copy->SetPixelFormat(format);
  return copy;
}

// An image of exactly two colours as a bilevel image with the darker colour black; nothing
// for any other image.
std::unique_ptr<TIEBitmap> twoColourBilevel(const TIEBitmap& rgb) {
  const TRGB first = rgb.GetPixels_ie24RGB(0, 0);
  std::optional<TRGB> second;
  for (int y = 0; y < rgb.Height(); ++y) {
    const TRGB* row = rgb.GetPPixels_ie24RGB(0, y);
    for (int x = 0; x < rgb.Width(); ++x) {
      if (row[x] == first || (second && row[x] == *second)) continue;
      if (second) return nullptr;
      second = row[x];
    }
  }
  if (!second) return nullptr;
  const GreyWeights w = GreyWeights::current();
  auto level = [&](TRGB c) { return std::nearbyint((w.r * c.r + w.g * c.g + w.b * c.b) / 100.0); };
  const TRGB dark = level(*second) < level(first) ? *second : first;
  auto bilevel = std::make_unique<TIEBitmap>(rgb.Width(), rgb.Height(), ie1g);
  for (int y = 0; y < rgb.Height(); ++y) {
    const TRGB* in = rgb.GetPPixels_ie24RGB(0, y);
    uint8_t* out = bilevel->Scanline(y);
    std::memset(out, 0, size_t(bilevel->RowLen()));
    for (int x = 0; x < rgb.Width(); ++x)
      if (!(in[x] == dark)) out[x >> 3] |= uint8_t(0x80 >> (x & 7));
  }
  return bilevel;
}

class PngWriter {
 public:
  PngWriter(PngSession& session, const TIEBitmap& bitmap, TIOParams& params, TProgressRec& progress)
      : s_(session), png_(session.png()), info_(session.info()), bitmap_(bitmap), source_(&bitmap), params_(params), progress_(progress) {}

  void write() {
    normaliseParams();
    transparent_ = bitmap_.HasTransparentPixels();
    chooseSourceAndOutput();
    prepareColourDescription();
    prepareText();
    if (!s_.guard([&] { writeHeader(); })) throw EIEException("Error on creating PNG");
    if (writeRows() && !s_.guard([&] { png_write_end(png_, info_); })) throw EIEException("Error on creating PNG");
    if (s_.shortWrite()) progress_.fail("cannot write the PNG file");
  }

 private:
  void normaliseParams() {
    if (params_.BitsPerSample > 8) params_.BitsPerSample = 16;
    const int bits = params_.BitsPerSample;
    if (params_.SamplesPerPixel == 1 && bits != 1 && bits != 8 && bits != 16) params_.BitsPerSample = 8;
  }

  void useTemporary(std::unique_ptr<TIEBitmap> bitmap) {
    temporary_ = std::move(bitmap);
    source_ = temporary_.get();
  }
  // The source as ie24RGB, through a converted copy when it is not.
  void useRGBSource() {
    if (source_->PixelFormat() != ie24RGB) useTemporary(convertedCopy(*source_, ie24RGB));
  }

  void chooseSourceAndOutput() {
    if (params_.BitsPerSample == 1 && source_->PixelFormat() != ie1g) {
      useRGBSource();
      auto bilevel = twoColourBilevel(*source_);
      useTemporary(bilevel ? std::move(bilevel) : convertedCopy(*source_, ie1g));
    } else if (params_.BitsPerSample != 1 && source_->PixelFormat() == ie1g) {
      useRGBSource();
    }
    depth_ = 8;
    if (params_.SamplesPerPixel != 1) {
      // RGB rows are read as 3 bytes per pixel: every other layout goes through ie24RGB.
      useRGBSource();
      output_ = transparent_ ? Output::RGBA : Output::RGB;
    } else if (source_->PixelFormat() == ie1g) {
      output_ = Output::Bilevel;
      depth_ = 1;
    } else if (transparent_) {
      // Entry 0 is the transparent one, so the pixels' own indices cannot be kept.
      useRGBSource();
      output_ = Output::TransparentPalette;
      quantizer_ = std::make_unique<TIEQuantizer>(*source_, colours_, std::min(1 << std::min(params_.BitsPerSample, 8), 255));
    } else {
      quantizer_ = std::make_unique<TIEQuantizer>(*source_, colours_, 256);
      // An RGB profile cannot describe a grey file: its grey colours then go into a palette.
      output_ = quantizer_->GrayScale() && !profileFor(3) ? Output::Grey : Output::Palette;
      // A palette has at most 8 bits per index; grey levels may have 16.
      if (output_ == Output::Grey && params_.BitsPerSample == 16) depth_ = 16;
    }
  }

  // The profile to write, when it is one of the colour space PNG allows for `channels` (1 grey,
  // 3 RGB) and has not been applied; null otherwise.
  const std::vector<uint8_t>* profileFor(int channels) const {
    const TIEICC& icc = params_.InputICCProfile;
    if (!icc.FitsOutput(channels) || icc.ColourChannels() != channels || icc.Raw().size() > UINT32_MAX) return nullptr;
    return &icc.Raw();
  }

  // The profile where it fits the kind of file (RGB in an RGB or palette file, grey in a grey
  // one); else, without a profile, the colour chunks the file was read with.
  void prepareColourDescription() {
    const bool greyFile = output_ == Output::Grey || output_ == Output::Bilevel;
    profile_ = profileFor(greyFile ? 1 : 3);
    if (params_.InputICCProfile.Raw().empty()) chunks_ = params_.InputICCProfile.PNGChunks();
  }

  // Runs inside the libpng guard. A profile or chunk values that libpng finds unsound are left
  // out with a warning instead of failing the file.
  void writeColourDescription() {
    png_set_benign_errors(png_, 1);
    if (profile_) {
      png_set_iCCP(png_, info_, "ICC profile", PNG_COMPRESSION_TYPE_BASE, profile_->data(), png_uint_32(profile_->size()));
      return;
    }
    if (chunks_.SRGB) return png_set_sRGB_gAMA_and_cHRM(png_, info_, std::clamp(chunks_.SRGBIntent, 0, 3));
    if (chunks_.Gamma > 0) png_set_gAMA(png_, info_, chunks_.Gamma);
    const TIEPNGColorChunks& c = chunks_;
    if (c.HasPrimaries) png_set_cHRM(png_, info_, c.White.x, c.White.y, c.Red.x, c.Red.y, c.Green.x, c.Green.y, c.Blue.x, c.Blue.y);
  }

  void prepareText() {
    const size_t count = std::min(params_.PNG_TextKeys.size(), params_.PNG_TextValues.size());
    textStore_.reserve(2 * count);
    for (size_t i = 0; i < count; ++i) {
      // Latin-1 text goes into tEXt chunks, anything else into uncompressed iTXt.
      const auto key = utf8ToLatin1(params_.PNG_TextKeys[i]);
      const auto value = utf8ToLatin1(params_.PNG_TextValues[i]);
      textStore_.push_back(key.value_or(params_.PNG_TextKeys[i]));
      textStore_.push_back(value.value_or(params_.PNG_TextValues[i]));
      png_text text{};
      text.compression = value ? PNG_TEXT_COMPRESSION_NONE : PNG_ITXT_COMPRESSION_NONE;
      texts_.push_back(text);
    }
    for (size_t i = 0; i < count; ++i) {
      texts_[i].key = textStore_[2 * i].data();
      texts_[i].text = textStore_[2 * i + 1].data();
      texts_[i].text_length = textStore_[2 * i + 1].size();
    }
  }

  int colourType() const {
    switch (output_) {
      case Output::Bilevel:
      case Output::Grey: return PNG_COLOR_TYPE_GRAY;
      case Output::Palette:
      case Output::TransparentPalette: return PNG_COLOR_TYPE_PALETTE;
      case Output::RGB: return PNG_COLOR_TYPE_RGB;
      case Output::RGBA: return PNG_COLOR_TYPE_RGB_ALPHA;
    }
    return PNG_COLOR_TYPE_RGB;
  }

  // Runs inside the libpng guard: no objects that need destruction.
  void writeHeader() {
    png_set_IHDR(png_, info_, png_uint_32(source_->Width()), png_uint_32(source_->Height()), depth_, colourType(),
                 params_.PNG_Interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (params_.DpiX() > 0 && params_.DpiY() > 0)
      png_set_pHYs(png_, info_, perMetre(params_.DpiX()), perMetre(params_.DpiY()), PNG_RESOLUTION_METER);
    png_set_filter(png_, PNG_FILTER_TYPE_BASE, kFilterMasks[std::clamp(int(params_.PNG_Filter), 0, 5)]);
    png_set_compression_level(png_, std::clamp(params_.PNG_Compression, 0, 9));
    if (output_ == Output::Palette || output_ == Output::TransparentPalette) writePalette();
    png_color_16 background = backgroundChunk();
    png_set_bKGD(png_, info_, &background);
    if (!texts_.empty()) png_set_text(png_, info_, texts_.data(), int(texts_.size()));
    writeColourDescription();
    png_write_info(png_, info_);
    passes_ = png_set_interlace_handling(png_);
    if (output_ == Output::RGB || output_ == Output::RGBA) png_set_bgr(png_);
  }

  static png_uint_32 perMetre(int dpi) { return png_uint_32(std::nearbyint(dpi * 100.0 / 2.54)); }

  void writePalette() {
    std::array<png_color, 256> entries{};
    const bool shifted = output_ == Output::TransparentPalette;
    for (int i = 0; i < 256; ++i) {
      const TRGB c = shifted ? (i == 0 ? params_.PNG_Background : colours_[size_t(i - 1)]) : colours_[size_t(i)];
      entries[size_t(i)] = png_color{c.r, c.g, c.b};
    }
    png_set_PLTE(png_, info_, entries.data(), 256);
    if (shifted) {
      png_byte transparent = 0;
      png_set_tRNS(png_, info_, &transparent, 1, nullptr);
    }
  }

  int nearestColour(TRGB c) const {
    int best = 0, bestDistance = INT32_MAX;
    for (int i = 0; i < 256; ++i) {
      const TRGB& p = colours_[size_t(i)];
      const int d = (p.r - c.r) * (p.r - c.r) + (p.g - c.g) * (p.g - c.g) + (p.b - c.b) * (p.b - c.b);
      if (d < bestDistance) {
        bestDistance = d;
        best = i;
      }
    }
    return best;
  }

  png_color_16 backgroundChunk() const {
    const TRGB bg = params_.PNG_Background;
    png_color_16 chunk{};
    switch (output_) {
      case Output::Palette: {
        const int index = quantizer_->GetRGBIndex(bg);
        chunk.index = png_byte(index >= 0 && index < 256 ? index : nearestColour(bg));
        break;
      }
      case Output::TransparentPalette: chunk.index = 0; break;  // entry 0 holds the background itself
      case Output::Bilevel: chunk.gray = GreyWeights::current().grey(bg) >= 128 ? 1 : 0; break;
      case Output::Grey: chunk.gray = png_uint_16(GreyWeights::current().grey(bg) * (depth_ == 16 ? 257 : 1)); break;
      case Output::RGB:
      case Output::RGBA:
        chunk.red = bg.r;
        chunk.green = bg.g;
        chunk.blue = bg.b;
        break;
    }
    return chunk;
  }

  // False when the rows stopped early (an abort, or a stream that took less than it was given).
  bool writeRows() {
    const int width = source_->Width(), height = source_->Height();
    rowBuffer_.assign(size_t(width) * 4 + 8, 0);
    colourRow_.resize(size_t(width));
    progress_.startUnits(height * passes_);
    for (int pass = 0; pass < passes_; ++pass) {
      for (int y = 0; y < height; ++y) {
        const uint8_t* row = buildRow(y);
        if (!s_.guard([&] { png_write_row(png_, row); })) throw EIEException("Error on creating PNG");
        progress_.advance();
        if (progress_.aborted() || s_.shortWrite()) return false;
      }
    }
    return true;
  }

  // The pixels of row y as the source's colours (for quantizer lookups).
  const TRGB* colours(int y) {
    if (source_->PixelFormat() == ie24RGB) return source_->GetPPixels_ie24RGB(0, y);
    RowContext ctx;
    ctx.palette = source_->PaletteBuffer();
    rowToRGB24(source_->PixelFormat(), source_->Scanline(y), colourRow_.data(), source_->Width(), ctx);
    return colourRow_.data();
  }

  // Quantizer indices of a row, looked up once per run of one colour.
  template <typename Store>
  void indices(const TRGB* in, int width, Store store) {
    TRGB last = in[0];
    int index = std::clamp(quantizer_->GetRGBIndex(last), 0, 255);
    for (int x = 0; x < width; ++x) {
      if (!(in[x] == last)) {
        last = in[x];
        index = std::clamp(quantizer_->GetRGBIndex(last), 0, 255);
      }
      store(x, index);
    }
  }

  const uint8_t* buildRow(int y) {
    const int width = source_->Width();
    const uint8_t* row = source_->Scanline(y);
    uint8_t* out = rowBuffer_.data();
    const TIEPixelFormat format = source_->PixelFormat();
    switch (output_) {
      case Output::RGB: return row;
      case Output::RGBA: {
        const uint8_t* alpha = bitmap_.AlphaChannelOpt()->Scanline(y);
        for (int x = 0; x < width; ++x) {
          std::memcpy(out + 4 * x, row + 3 * x, 3);
          out[4 * x + 3] = alpha[x];
        }
        return out;
      }
      case Output::Bilevel: {
        const size_t bytes = (size_t(width) + 7) / 8;
        std::memcpy(out, row, bytes);
        if (width % 8) out[bytes - 1] &= uint8_t(0xFF00 >> (width % 8));
        return out;
      }
      case Output::Palette:
        if (format == ie8p) return row;
        indices(colours(y), width, [&](int x, int index) { out[x] = uint8_t(index); });
        return out;
      case Output::TransparentPalette: {
        const uint8_t* alpha = bitmap_.AlphaChannelOpt()->Scanline(y);
        indices(colours(y), width, [&](int x, int index) { out[x] = alpha[x] == 255 ? uint8_t(index + 1) : 0; });
        return out;
      }
      case Output::Grey: return greyRow(y, out);
    }
    return out;
  }

  // Grey levels: ie8g and ie16g give their own values (16-bit output keeps all 16 bits of
  // ie16g and spreads 8-bit levels over the full range); other sources the quantizer's level.
  const uint8_t* greyRow(int y, uint8_t* out) {
    const int width = source_->Width();
    const uint8_t* row = source_->Scanline(y);
    const TIEPixelFormat format = source_->PixelFormat();
    if (depth_ == 8) {
      if (format == ie8g) return row;
      if (format == ie16g) {
        for (int x = 0; x < width; ++x) out[x] = uint8_t(source_->GetPixels_ie16g(x, y) >> 8);
      } else {
        indices(colours(y), width, [&](int x, int index) { out[x] = uint8_t(index); });
      }
      return out;
    }
    if (format == ie16g) {
      for (int x = 0; x < width; ++x) storeBE16(out + 2 * x, source_->GetPixels_ie16g(x, y));
    } else if (format == ie8g) {
      for (int x = 0; x < width; ++x) storeBE16(out + 2 * x, uint16_t(row[x] * 257));
    } else {
      indices(colours(y), width, [&](int x, int index) { storeBE16(out + 2 * x, uint16_t(index * 257)); });
    }
    return out;
  }

  PngSession& s_;
  png_structp png_;
  png_infop info_;
  const TIEBitmap& bitmap_;
  const TIEBitmap* source_;
  TIOParams& params_;
  TProgressRec& progress_;
  std::unique_ptr<TIEBitmap> temporary_;
  std::unique_ptr<TIEQuantizer> quantizer_;
  std::array<TRGB, 256> colours_{};
  Output output_ = Output::RGB;
  int depth_ = 8;
  int passes_ = 1;
  bool transparent_ = false;
  const std::vector<uint8_t>* profile_ = nullptr;
  TIEPNGColorChunks chunks_;
  std::vector<std::string> textStore_;
  std::vector<png_text> texts_;
  std::vector<uint8_t> rowBuffer_;
  std::vector<TRGB> colourRow_;
};

}  // namespace

bool PNGWritesPixelFormat(TIEPixelFormat format, bool) {
  return format == ie24RGB || format == ie1g || format == ie8p || format == ie8g || format == ie16g;
}

void PNGWriteStream(TIEStream& Stream, const TIEBitmap& Bitmap, TIOParams& IOParams, TProgressRec& Progress) {
  PngSession session(PngSession::Mode::Write, Stream);
  if (!session.created()) throw EIEException("Error on creating PNG");
  PngWriter(session, Bitmap, IOParams, Progress).write();
}

}  // namespace vm
