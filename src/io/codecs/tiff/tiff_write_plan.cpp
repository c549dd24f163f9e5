/*
 * Turns a bitmap and the requested TIFF parameters into one consistent page description, then
 * supplies each row's bytes in that form. The constructor picks a row kind from the pixel format:
 * planNative handles formats written as they are, and planFromRGB, and from it planIndexed, handle
 * 24-bit colour. Where the request needs it, they make an owned converted copy, a two-colour image
 * or a quantizer, and source_ then points at whichever of these the rows come from. The
 * photometric tag, compression, alpha sample and predictor are fixed next, and the final bits and
 * samples are written back into the parameters. rowBytes and prepareRow read only this settled
 * state.
 */
#include "io/codecs/tiff/tiff_write_plan.h"

#include <algorithm>
#include <cstring>

#include "image/color_space.h"
#include "image/row_convert.h"
#include "io/codecs/tiff/compress/strip_codec.h"
#include "io/codecs/tiff/tiff_page.h"

namespace vm {
namespace {

using namespace tiff_compression;

// Low byte first: every multi-byte sample the plan produces is little-endian.
void storeLE16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}

// White-is-zero also gives BlackIsZero here, and any value not listed gives RGB.
int photometricTag(TIOTIFFPhotometInterpret p) {
  switch (p) {
    case ioTIFF_WHITEISZERO:
    case ioTIFF_BLACKISZERO: return tiff_photometric::BlackIsZero;
    case ioTIFF_RGBPALETTE: return tiff_photometric::Palette;
    case ioTIFF_CMYK: return tiff_photometric::CMYK;
    case ioTIFF_CIELAB: return tiff_photometric::CIELab;
    default: return tiff_photometric::RGB;
  }
}

}  // namespace

TIFFWritePlan::TIFFWritePlan(const TIEBitmap& bitmap, TIOParams& params) : source_(&bitmap) {
  // JPEG pages skip row planning: rows are never prepared, and alpha and predictor keep their
  // false defaults.
  if (params.TIFF_Compression == ioTIFF_JPEG || params.TIFF_Compression == ioTIFF_OLDJPEG) {
    // The JPEG writer takes the whole image; the colour space decides the photometric.
    rows_ = Rows::JPEG;
    compression_ = params.TIFF_Compression == ioTIFF_JPEG ? JPEG : OldJPEG;
    bits_ = 8;
    switch (params.TIFF_JPEGColorSpace) {
      case ioJPEG_GRAYLEV: photometric_ = tiff_photometric::BlackIsZero, colorSamples_ = 1; break;
      case ioJPEG_YCbCr: photometric_ = tiff_photometric::YCbCr, colorSamples_ = 3; break;
      case ioJPEG_CMYK: photometric_ = tiff_photometric::CMYK, colorSamples_ = 4; break;
      default: photometric_ = tiff_photometric::RGB, colorSamples_ = 3; break;
    }
    // Written back so that the parameters match the JPEG data: 8 bits and 1, 3 or 4 samples.
    params.BitsPerSample = 8;
    params.SamplesPerPixel = colorSamples_;
    return;
  }
  switch (bitmap.PixelFormat()) {
    case ie24RGB: planFromRGB(params); break;
    case ie1g:
      // A 1-bit bitmap is written as it is only when one 1-bit sample is asked; any other request
      // converts a copy to 24-bit colour and plans from that.
      if (params.SamplesPerPixel == 1 && params.BitsPerSample == 1) {
        rows_ = Rows::Bilevel;
        colorSamples_ = 1;
        bits_ = 1;
        params.TIFF_PhotometInterpret = ioTIFF_BLACKISZERO;
      } else {
        useCopy(ie24RGB);
        planFromRGB(params);
      }
      break;
    case ie8p:
    case ie8g:
    case ie16g:
    case ie32f:
    case ie48RGB:
    case ieCMYK: planNative(params); break;
    default:
      useCopy(ie24RGB);
      planFromRGB(params);
      break;
  }
  // Grey rows take BlackIsZero whatever the parameters say; this is set before chooseCompression,
  // which may still replace it with WhiteIsZero for fax codes.
  photometric_ = rows_ == Rows::Bilevel || rows_ == Rows::Grey8 || rows_ == Rows::Grey16 || rows_ == Rows::GreyFloat
                     ? tiff_photometric::BlackIsZero
                     : photometricTag(params.TIFF_PhotometInterpret);
  // Must follow the plan functions, because planFromRGB and planIndexed may rewrite
  // params.TIFF_Compression.
  chooseCompression(params);
  // An alpha sample goes only with 3- or 4-sample colour under no compression, LZW or PackBits,
  // and only when the source shows transparent pixels; grey, bilevel, index, Deflate and fax pages
  // never carry one.
  alpha_ = (colorSamples_ == 3 || colorSamples_ == 4) && (compression_ == None || compression_ == LZW || compression_ == PackBits) &&
           source_->HasTransparentPixels();
  // Horizontal differencing is used only for LZW on 8-bit RGB without alpha.
  predictor_ = compression_ == LZW && rows_ == Rows::RGB8 && !alpha_;
  // A 16-bit palette request reaches here with bits_ 8, so the parameters then report 8.
  params.BitsPerSample = bits_;
  params.SamplesPerPixel = colorSamples_;
}

// Counts from the final photometric: 1 for either grey interpretation, 4 for CMYK, 3 for every
// other value, palette included.
int TIFFWritePlan::colourChannels() const {
  namespace ph = tiff_photometric;
  if (photometric_ == ph::WhiteIsZero || photometric_ == ph::BlackIsZero) return 1;
  return photometric_ == ph::CMYK ? 4 : 3;
}

// The copy is made from the current source_ and source_ is repointed at it; copy_ owns it, so
// source() stays valid while the plan lives.
void TIFFWritePlan::useCopy(TIEPixelFormat format) {
  copy_ = std::make_unique<TIEBitmap>(*source_);
  copy_->SetPixelFormat(format);
  source_ = copy_.get();
}

void TIFFWritePlan::planNative(TIOParams& params) {
  colorSamples_ = 1;
  switch (source_->PixelFormat()) {
    case ie8p:
      rows_ = Rows::Index;
      bits_ = 8;
      // Takes 256 palette entries whatever the image uses; no quantizer is made, so prepareRow
      // copies the index bytes unchanged.
      colorMap_.assign(source_->PaletteBuffer(), source_->PaletteBuffer() + 256);
      params.TIFF_PhotometInterpret = ioTIFF_RGBPALETTE;
      return;
    // Grey formats break out of the switch to the BlackIsZero setting below; the other cases
    // return with their own photometric.
    case ie8g: rows_ = Rows::Grey8, bits_ = 8; break;
    case ie16g: rows_ = Rows::Grey16, bits_ = 16; break;
    case ie32f: rows_ = Rows::GreyFloat, bits_ = 32; break;
    case ie48RGB:
      rows_ = Rows::RGB16, bits_ = 16, colorSamples_ = 3;
      params.TIFF_PhotometInterpret = ioTIFF_RGB;
      return;
    // Reached only for ieCMYK, the one remaining format the constructor sends here.
    default:
      rows_ = Rows::CMYK, bits_ = 8, colorSamples_ = 4;
      params.TIFF_PhotometInterpret = ioTIFF_CMYK;
      return;
  }
  params.TIFF_PhotometInterpret = ioTIFF_BLACKISZERO;
}

// The rules for an ie24RGB bitmap, in order: what is asked is turned into what the rows can be.
void TIFFWritePlan::planFromRGB(TIOParams& params) {
  // These alias the parameters, so every adjustment below is what the caller sees after
  // construction.
  int& bits = params.BitsPerSample;
  int& samples = params.SamplesPerPixel;
  TIOTIFFPhotometInterpret& photometric = params.TIFF_PhotometInterpret;
  if (samples == 1 && bits == 1) photometric = ioTIFF_BLACKISZERO;
  // One or two 8-bit samples: without an alpha channel this becomes a 1-sample palette request, so
  // samples 2 at 8 bits ends in planIndexed with 256 colours; with alpha it becomes uncompressed
  // 3-sample RGB so the alpha can follow.
  if (samples <= 2 && bits == 8) {
    if (!source_->HasAlphaChannel()) {
      photometric = ioTIFF_RGBPALETTE;
      samples = 1;
    } else {
      // The alpha can only go out as an extra sample of uncompressed colour.
      photometric = ioTIFF_RGB;
      params.TIFF_Compression = ioTIFF_UNCOMPRESSED;
      samples = 3;
    }
  }
  if (samples == 1 && bits == 1) {
    // The two-colour reduction: the darker colour becomes 0 (black).
    bilevel_ = std::make_unique<BilevelImage>(*source_);
    source_ = &bilevel_->bits();
    rows_ = Rows::Bilevel;
    colorSamples_ = bits_ = 1;
    return;
  }
  // One sample at 4 bits goes to planIndexed for up to 16 colours; one sample at 12 bits falls
  // through and is written as 8-bit RGB.
  if (samples == 1 && ((bits >= 2 && bits <= 8) || bits == 16)) return planIndexed(params);
  // Any 4-sample request is reset to RGB here, so CMYKFromRGB below is reached only from other
  // sample counts with a CMYK photometric.
  if (samples == 1 || samples == 4) photometric = ioTIFF_RGB;
  if (photometric == ioTIFF_CMYK) {
    rows_ = Rows::CMYKFromRGB;
    colorSamples_ = 4;
  } else if (photometric == ioTIFF_CIELAB) {
    rows_ = Rows::Lab;
    colorSamples_ = 3;
  } else {
    // Palette, grey, YCbCr and the transparency mask with several samples: RGB.
    photometric = ioTIFF_RGB;
    rows_ = Rows::RGB8;
    colorSamples_ = 3;
  }
  // Every colour row kind built from RGB writes 8-bit samples, whatever depth was asked.
  bits_ = 8;
}

// A 1-sample page of 2 to 8 or 16 bits: grey levels when the image is grey, else a palette.
void TIFFWritePlan::planIndexed(TIOParams& params) {
  // Palette size from the asked depth, capped at 256: 4 bits give 16 colours, 8 and 16 bits give
  // 256.
  const int colours = std::min(1 << std::min(params.BitsPerSample, 8), 256);
  colorMap_.assign(256, TRGB{});
  // The quantizer fills colorMap_ through the span and later maps each pixel to an index in
  // prepareRow.
  quantizer_ = std::make_unique<TIEQuantizer>(*source_, std::span(colorMap_), colours);
  rows_ = Rows::Index;
  colorSamples_ = 1;
  bits_ = params.BitsPerSample;
  // For a grey image the indices are written as grey levels at the asked depth, 16 bits included,
  // and no colour map is kept.
  if (quantizer_->GrayScale()) {
    params.TIFF_PhotometInterpret = ioTIFF_BLACKISZERO;
    colorMap_.clear();
    return;
  }
  params.TIFF_PhotometInterpret = ioTIFF_RGBPALETTE;
  const TIOTIFFCompression c = params.TIFF_Compression;
  // A palette page keeps only LZW, ZIP or Deflate; any other request, PackBits and fax included,
  // becomes uncompressed.
  if (c != ioTIFF_LZW && c != ioTIFF_ZIP && c != ioTIFF_DEFLATE) params.TIFF_Compression = ioTIFF_UNCOMPRESSED;
  // A colour map has at most 256 entries, so 16-bit palette pages are written at 8 bits; the map
  // is then trimmed to 2^bits entries, 16 for 4 bits.
  if (bits_ == 16) bits_ = 8;
  colorMap_.resize(size_t(1) << bits_);
}

void TIFFWritePlan::chooseCompression(const TIOParams& params) {
  const bool bilevel = rows_ == Rows::Bilevel;
  switch (params.TIFF_Compression) {
    // Fax codes apply only to 1-bit rows; any other row kind falls back to no compression.
    case ioTIFF_CCITT1D: compression_ = bilevel ? CCITTHuffman : None; break;
    case ioTIFF_G3FAX1D: compression_ = bilevel ? CCITTGroup3 : None; break;
    case ioTIFF_G3FAX2D:
      compression_ = bilevel ? CCITTGroup3 : None;
      // T4Options bit 0 selects 2-D coding for Group 3.
      t4Options_ = bilevel ? 1 : 0;
      break;
    case ioTIFF_G4FAX: compression_ = bilevel ? CCITTGroup4 : None; break;
    // LZW needs a compress function, the parameters' own or the default; without either the page
    // is written uncompressed.
    case ioTIFF_LZW: compression_ = params.TIFF_LZWCompFunc || DefTIFF_LZWCOMPFUNC() ? LZW : None; break;
    case ioTIFF_PACKBITS: compression_ = PackBits; break;
    case ioTIFF_ZIP:
    case ioTIFF_DEFLATE: compression_ = Deflate; break;
    default: compression_ = None; break;
  }
  // Fax data is white-is-zero: the codecs take black as 1.
  if (compression_ >= CCITTHuffman && compression_ <= CCITTGroup4) {
    photometric_ = tiff_photometric::WhiteIsZero;
    // Makes prepareRow flip every bit of the black-is-zero rows, so black becomes 1.
    invertBits_ = true;
  }
}

size_t TIFFWritePlan::rowBytes() const {
  // Bits per row rounded up to whole bytes, alpha sample included: width 10 at 1 sample and 4 bits
  // is 40 bits, 5 bytes; a 10-pixel bilevel row is 2 bytes.
  return (size_t(source_->Width()) * size_t(samples()) * size_t(bits_) + 7) / 8;
}

// out must hold rowBytes() bytes.
void TIFFWritePlan::prepareRow(int y, uint8_t* out) const {
  const int width = source_->Width();
  const uint8_t* row = source_->Scanline(y);
  const uint8_t* alpha = alpha_ ? source_->AlphaChannelOpt()->Scanline(y) : nullptr;
  const TRGB* rgb = reinterpret_cast<const TRGB*>(row);
  const size_t n = size_t(samples());
  switch (rows_) {
    case Rows::Bilevel: {
      const size_t bytes = (size_t(width) + 7) / 8;
      for (size_t i = 0; i < bytes; ++i) out[i] = invertBits_ ? uint8_t(~row[i]) : row[i];
      // Clears the padding bits past the last pixel: width 10 leaves 2 used bits, and 0xFF00 >> 2
      // cut to a byte is 0xC0, keeping the top two.
      if (width % 8) out[bytes - 1] &= uint8_t(0xFF00 >> (width % 8));
      return;
    }
    case Rows::Index: {
      // Without a quantizer the source is an ie8p bitmap whose bytes already are the indices.
      if (!quantizer_) return void(std::memcpy(out, row, size_t(width)));  // ie8p
      const int last = (1 << std::min(bits_, 8)) - 1;
      // Packed depths OR their bits into place, so the row starts cleared.
      if (bits_ < 8) std::memset(out, 0, rowBytes());
      for (int x = 0; x < width; ++x) {
        // Keeps every index within the depth, 0 to 15 for 4 bits.
        const int index = std::clamp(quantizer_->GetRGBIndex(rgb[x]), 0, last);
        if (bits_ == 16) {
          // Spreads 0..255 over 0..65535: 255 * 257 = 65535.
          storeLE16(out + 2 * x, uint16_t(index * 257));
        } else if (bits_ == 8) {
          out[x] = uint8_t(index);
        } else {
          const size_t bit = size_t(x) * size_t(bits_);
          // Packs most significant bit first through a 16-bit window over this byte and the next:
          // with 3 bits at x = 2, bit is 6, the shift is 7, index 7 gives 0x380, so 0x03 goes into
          // byte 0 and 0x80 into byte 1.
          const unsigned shifted = unsigned(index) << (16 - bits_ - (bit & 7));
          out[bit >> 3] |= uint8_t(shifted >> 8);
          if ((bit & 7) + size_t(bits_) > 8) out[(bit >> 3) + 1] |= uint8_t(shifted);
        }
      }
      return;
    }
    case Rows::Grey8:
    case Rows::Grey16:
    // Copied as the bitmap stores them, 1, 2 or 4 bytes per sample.
    case Rows::GreyFloat: std::memcpy(out, row, size_t(width) * size_t(bits_ / 8)); return;
    case Rows::RGB8:
      // Bitmap rows hold blue, green, red, so the bytes are reordered to red, green, blue; with
      // alpha each pixel takes 4 bytes.
      if (!alpha) return bgrToRGBBytes(rgb, out, width);
      for (int x = 0; x < width; ++x, out += n) {
        out[0] = rgb[x].r, out[1] = rgb[x].g, out[2] = rgb[x].b;
        if (alpha) out[3] = alpha[x];
      }
      return;
    case Rows::RGB16: {
      const TRGB48* p = reinterpret_cast<const TRGB48*>(row);
      for (int x = 0; x < width; ++x, out += 2 * n) {
        storeLE16(out, p[x].r), storeLE16(out + 2, p[x].g), storeLE16(out + 4, p[x].b);
        // The 8-bit alpha is widened by 257, so 255 becomes 65535.
        if (alpha) storeLE16(out + 6, uint16_t(alpha[x] * 257));
      }
      return;
    }
    case Rows::CMYKFromRGB:
    case Rows::CMYK: {
      std::vector<TCMYK> cmyk(static_cast<size_t>(width));
      // Native CMYK rows are copied as they are; RGB rows are converted first.
      if (rows_ == Rows::CMYK) std::memcpy(cmyk.data(), row, cmyk.size() * sizeof(TCMYK));
      else rgbRowToCMYK(rgb, cmyk.data(), width);
      for (int x = 0; x < width; ++x, out += n) {
        const TCMYK c = cmyk[size_t(x)];  // complements: 255 is no ink
        // TIFF CMYK uses 0 for no ink, so each channel is complemented.
        out[0] = uint8_t(255 - c.c), out[1] = uint8_t(255 - c.m), out[2] = uint8_t(255 - c.y), out[3] = uint8_t(255 - c.k);
        if (alpha) out[4] = alpha[x];
      }
      return;
    }
    case Rows::Lab: {
      std::vector<TCIELab> lab(static_cast<size_t>(width));
      rgbRowToLab(rgb, lab.data(), width);
      for (int x = 0; x < width; ++x, out += n) {
        // a and b are narrowed to single bytes by the casts.
        out[0] = lab[size_t(x)].l, out[1] = uint8_t(lab[size_t(x)].a), out[2] = uint8_t(lab[size_t(x)].b);
        if (alpha) out[3] = alpha[x];
      }
      return;
    }
    // JPEG pages are written from the whole bitmap and never come through here.
    case Rows::JPEG: return;
  }
}

}  // namespace vm
