// Reads PNG files through libpng.
//
// By default every image lands as ie24RGB (blue, green, red) with transparency in the alpha
// plane, except 1-bit grey images, which stay ie1g. With NativePixelFormat, 8- and 16-bit grey
// and 8-bit palette images keep their layout (ie8g, ie16g, ie8p). libpng does the expansion,
// 16-to-8 stripping and byte-order work; no gamma correction or background compositing is
// applied, so the pixels are the file's own samples.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "image/checked_size.h"
#include "io/codecs/common/latin1.h"
#include "io/codecs/png/png_format.h"
#include "io/codecs/png/png_library.h"

namespace vm {
namespace {

class PngReader {
 public:
  PngReader(PngSession& session, TIEBitmap& bitmap, TIOParams& params, TProgressRec& progress)
      : s_(session), png_(session.png()), info_(session.info()), bitmap_(bitmap), params_(params), progress_(progress) {}

  void read(bool preview) {
    if (!s_.guard([&] { png_read_info(png_, info_); })) return fail("cannot read the PNG header");
    png_get_IHDR(png_, info_, &width_, &height_, &depth_, &colourType_, &interlace_, nullptr, nullptr);
    params_.PNG_TextKeys.clear();
    params_.PNG_TextValues.clear();
    readText();
    readBackground();
    readColourDescription();
    requestLayout();
    if (!s_.guard([&] { passes_ = png_set_interlace_handling(png_); })) return fail("cannot read the PNG header");
    if (!s_.guard([&] { png_read_update_info(png_, info_); })) return fail("cannot read the PNG header");
    fillParams();
    if (preview) return;

    if (!withinPixelBudget(width_, height_)) return progress_.failOverLimit(width_, height_);
    if (!allocate()) return;
    bitmap_.ColorProfile() = params_.InputICCProfile;  // none clears an earlier file's
    if (!readRows()) return;
    if (!s_.guard([&] { png_read_end(png_, info_); })) return fail("cannot read the end of the PNG file");
    readText();
    applyTransparencyChunk();
  }

 private:
  bool palette() const { return colourType_ == PNG_COLOR_TYPE_PALETTE; }
  bool grey() const { return colourType_ == PNG_COLOR_TYPE_GRAY || colourType_ == PNG_COLOR_TYPE_GRAY_ALPHA; }
  bool hasTransparencyChunk() const { return png_get_valid(png_, info_, PNG_INFO_tRNS) != 0; }

  void fail(const char* what) { progress_.fail(std::string(what) + (s_.message().empty() ? "" : ": " + s_.message())); }

  // Text chunks not read yet (those before the image data, then those after it).
  void readText() {
    png_textp text = nullptr;
    const int count = png_get_text(png_, info_, &text, nullptr);
    for (int i = int(params_.PNG_TextKeys.size()); i < count; ++i) {
      const std::string_view value(text[i].text ? text[i].text : "",
                                   text[i].compression >= PNG_ITXT_COMPRESSION_NONE ? text[i].itxt_length : text[i].text_length);
      params_.PNG_TextKeys.push_back(latin1ToUtf8(text[i].key ? text[i].key : ""));
      // iTXt is UTF-8 already; tEXt and zTXt are Latin-1.
      params_.PNG_TextValues.push_back(text[i].compression >= PNG_ITXT_COMPRESSION_NONE ? std::string(value) : latin1ToUtf8(value));
    }
  }

  // bKGD: grey levels of fewer than 8 bits are scaled to 8 bits, 16-bit samples keep their
  // high byte. Without the chunk PNG_Background keeps the value it had.
  void readBackground() {
    png_color_16p bg = nullptr;
    if (!png_get_bKGD(png_, info_, &bg) || !bg) return;
    auto level = [&](png_uint_16 v) -> uint8_t {
      if (depth_ == 16) return uint8_t(v >> 8);
      if (depth_ == 8) return uint8_t(v);
      return uint8_t(std::min<unsigned>(v, (1u << depth_) - 1) * 255 / ((1u << depth_) - 1));
    };
    if (palette()) {
      png_colorp entries = nullptr;
      int count = 0;
      if (png_get_PLTE(png_, info_, &entries, &count) && bg->index < count) {
        const png_color& c = entries[bg->index];
        params_.PNG_Background = TRGB{c.blue, c.green, c.red};
      }
    } else if (grey()) {
      const uint8_t v = level(bg->gray);
      params_.PNG_Background = TRGB{v, v, v};
    } else {
      params_.PNG_Background = TRGB{level(bg->blue), level(bg->green), level(bg->red)};
    }
  }

  // iCCP (decompressed by libpng, which checks its header and length and limits its size), or
  // the sRGB, gAMA and cHRM chunks, which libpng keeps only when their values are consistent.
  void readColourDescription() {
    TIEICC& icc = params_.InputICCProfile;
    icc.Clear();
    png_charp name = nullptr;
    int compression = 0;
    png_bytep profile = nullptr;
    png_uint_32 length = 0;
    if (png_get_iCCP(png_, info_, &name, &compression, &profile, &length) && profile && length > 0)
      icc.LoadFromBuffer(std::span<const uint8_t>(profile, length));
    TIEPNGColorChunks& chunks = icc.PNGChunks();
    int intent = 0;
    if (png_get_sRGB(png_, info_, &intent)) {
      chunks.SRGB = true;
      chunks.SRGBIntent = intent;
    }
    double gamma = 0;
    if (png_get_gAMA(png_, info_, &gamma) && gamma > 0) chunks.Gamma = gamma;
    TIEPNGColorChunks& c = chunks;
    c.HasPrimaries =
        png_get_cHRM(png_, info_, &c.White.x, &c.White.y, &c.Red.x, &c.Red.y, &c.Green.x, &c.Green.y, &c.Blue.x, &c.Blue.y) != 0;
  }

  // The bitmap layout, and the transformations that give it.
  void requestLayout() {
    const bool native = params_.NativePixelFormat && (depth_ == 8 || depth_ == 16) &&
              (colourType_ == PNG_COLOR_TYPE_GRAY || colourType_ == PNG_COLOR_TYPE_PALETTE);
    if (native) {
      format_ = palette() ? ie8p : depth_ == 16 ? ie16g : ie8g;
      if (depth_ == 16) png_set_swap(png_);
      return;
    }
    if (depth_ == 1 && !palette()) {
      format_ = ie1g;  // the file's bits as they are: 1 is white
      return;
    }
    format_ = ie24RGB;
    // Palettes of every depth are expanded by libpng, which keeps indices past the palette's
    // end inside its zero-filled 256-entry table.
    if (palette()) png_set_palette_to_rgb(png_);
    if (colourType_ == PNG_COLOR_TYPE_GRAY && depth_ < 8) png_set_expand_gray_1_2_4_to_8(png_);
    if (depth_ == 16) png_set_strip_16(png_);
    if (depth_ < 8) png_set_packing(png_);
    if (grey()) png_set_gray_to_rgb(png_);
    png_set_bgr(png_);
    if (hasTransparencyChunk()) png_set_tRNS_to_alpha(png_);
  }

  void fillParams() {
    params_.SetImageCount(1);
    params_.Width = params_.OriginalWidth = int(width_);
    params_.Height = params_.OriginalHeight = int(height_);
    params_.BitsPerSample = palette() ? 8 : depth_;
    switch (colourType_) {
      case PNG_COLOR_TYPE_RGB: params_.SamplesPerPixel = 3; break;
      case PNG_COLOR_TYPE_GRAY_ALPHA: params_.SamplesPerPixel = 2; break;
      case PNG_COLOR_TYPE_RGB_ALPHA: params_.SamplesPerPixel = 4; break;
      default: params_.SamplesPerPixel = 1; break;
    }
    const auto dpi = [](png_uint_32 perMetre, int fallback) {
      const int v = int(std::nearbyint(double(perMetre) / 100.0 * 2.54));
      return v == 0 ? fallback : v;
    };
    params_.SetDpiX(dpi(png_get_x_pixels_per_meter(png_, info_), IEGlobalSettings().DefaultDPIX));
    params_.SetDpiY(dpi(png_get_y_pixels_per_meter(png_, info_), IEGlobalSettings().DefaultDPIY));
    params_.ColorMap.clear();
    png_colorp entries = nullptr;
    int count = 0;
    if (palette() && png_get_PLTE(png_, info_, &entries, &count))
      for (int i = 0; i < count; ++i) params_.ColorMap.push_back(TRGB{entries[i].blue, entries[i].green, entries[i].red});
    params_.PNG_Interlaced = interlace_ != PNG_INTERLACE_NONE;
  }

  bool allocate() {
    if (!bitmap_.Allocate(int(width_), int(height_), format_)) {
      progress_.failOverLimit(width_, height_);
      return false;
    }
    channels_ = png_get_channels(png_, info_);
    const uint64_t expected = format_ == ie24RGB ? uint64_t(width_) * (channels_ == 4 ? 4 : 3)
                                                  : *paddedRowBytes(width_, unsigned(bitmap_.BitCount()), 8);
    if ((format_ == ie24RGB && channels_ != 3 && channels_ != 4) || png_get_rowbytes(png_, info_) != expected) {
      fail("unexpected PNG row layout");
      return false;
    }
    if (format_ == ie8p) {
      for (int i = 0; i < 256; ++i) bitmap_.SetPalette(i, i < params_.ColorMapCount() ? params_.ColorMap[size_t(i)] : TRGB{0, 0, 0});
      bitmap_.SetPaletteUsed(256);
    }
    // Passes fill only their own pixels: start interlaced images from black.
    if (passes_ > 1) bitmap_.Fill(0);
    if (channels_ == 4) {
      alpha_ = bitmap_.AlphaChannel();
      alpha_->SetFull(false);
      work_.resize(size_t(expected));
    }
    return true;
  }

  bool readRows() {
    progress_.startUnits(int(std::min<uint64_t>(uint64_t(height_) * unsigned(passes_), INT32_MAX)));
    for (int pass = 0; pass < passes_; ++pass) {
      int lastReported = -1;  // progress is reported when the percentage changes
      for (int y = 0; y < int(height_); ++y) {
        if (!readRow(y)) {
          // What could not be read stays black.
          if (passes_ == 1)
            for (int rest = y; rest < int(height_); ++rest) std::memset(bitmap_.Scanline(rest), 0, size_t(bitmap_.RowLen()));
          fail("cannot read the PNG image data");
          return false;
        }
        const int percent = int(progress_.per1 * ++progress_.val);
        if (percent != lastReported) progress_.report(percent);
        lastReported = percent;
        if (progress_.aborted()) return false;
      }
    }
    return true;
  }

  bool readRow(int y) {
    uint8_t* row = bitmap_.Scanline(y);
    if (!alpha_) return s_.guard([&] { png_read_row(png_, row, nullptr); });
    // Colour and alpha travel as one b, g, r, a row; an interlaced pass adds its pixels to
    // what the earlier passes left in the row.
    uint8_t* alphaRow = alpha_->Scanline(y);
    uint8_t* work = work_.data();
    if (passes_ > 1)
      for (uint32_t x = 0; x < width_; ++x) {
        std::memcpy(work + 4 * x, row + 3 * x, 3);
        work[4 * x + 3] = alphaRow[x];
      }
    if (!s_.guard([&] { png_read_row(png_, work, nullptr); })) return false;
    for (uint32_t x = 0; x < width_; ++x) {
      std::memcpy(row + 3 * x, work + 4 * x, 3);
      alphaRow[x] = work[4 * x + 3];
    }
    return true;
  }

  // tRNS of the layouts libpng does not expand: the palette's alpha by index, or the one
  // transparent grey level.
  void applyTransparencyChunk() {
    if (format_ == ie24RGB || !hasTransparencyChunk()) return;
    png_bytep alphas = nullptr;
    int count = 0;
    png_color_16p colour = nullptr;
    png_get_tRNS(png_, info_, &alphas, &count, &colour);
    std::array<uint8_t, 256> byIndex;
    byIndex.fill(255);
    if (format_ == ie8p && alphas) std::copy_n(alphas, std::clamp(count, 0, 256), byIndex.begin());
    if (format_ != ie8p && !colour) return;
    TIEBitmap* alpha = bitmap_.AlphaChannel();
    alpha->SetFull(false);
    for (int y = 0; y < int(height_); ++y) {
      const uint8_t* row = bitmap_.Scanline(y);
      uint8_t* a = alpha->Scanline(y);
      for (uint32_t x = 0; x < width_; ++x) {
        switch (format_) {
          case ie8p: a[x] = byIndex[row[x]]; break;
          case ie1g: a[x] = ((row[x >> 3] >> (7 - (x & 7))) & 1) == (colour->gray & 1) ? 0 : 255; break;
          case ie8g: a[x] = row[x] == colour->gray ? 0 : 255; break;
          default: a[x] = bitmap_.GetPixels_ie16g(int(x), y) == colour->gray ? 0 : 255; break;
        }
      }
    }
  }

  PngSession& s_;
  png_structp png_;
  png_infop info_;
  TIEBitmap& bitmap_;
  TIOParams& params_;
  TProgressRec& progress_;
  png_uint_32 width_ = 0, height_ = 0;
  int depth_ = 0, colourType_ = 0, interlace_ = 0, passes_ = 1, channels_ = 0;
  TIEPixelFormat format_ = ie24RGB;
  TIEBitmap* alpha_ = nullptr;
  std::vector<uint8_t> work_;
};

}  // namespace

void PNGReadStream(TIEStream& Stream, TIEBitmap& Bitmap, TIOParams& IOParams, TProgressRec& Progress, bool Preview) {
  PngSession session(PngSession::Mode::Read, Stream);
  if (!session.created()) return Progress.fail("cannot start the PNG library");
  PngReader(session, Bitmap, IOParams, Progress).read(Preview);
}

}  // namespace vm
