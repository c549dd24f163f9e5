/*
 * Implements TIEBitmap: rows of one pixel format held in memory or, above fMinFileSize bytes, in
 * file-backed storage, with an optional alpha plane that is itself a TIEBitmap flagged fIsAlpha.
 * Allocate sets size, format, row length and storage together, and resetStorage clears them
 * together. Rows are reached through GetScanLine, which turns row numbers over for a bottom-left
 * origin. Copying, filling and resizing build on Allocate, CopyRectTo and fillRow. Changed sets
 * fModified and calls OnChanged; Allocate raises it on each call, and the plane methods raise it
 * when they change the plane.
 */
#include "image/bitmap.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "image/checked_size.h"
#include "image/color_space.h"
#include "image/format_conversion.h"
#include "image/mask.h"
#include "image/pixel_storage.h"
#include "image/system_colors.h"

namespace vm {
namespace {

// A configured MinFileSize of 0 or more is used as it is. Otherwise the threshold is physical
// memory divided by 1.1, so only images close to the size of RAM go to a file; 16 GiB of RAM gives
// about 14.5 GiB. When sysconf cannot tell, 33554432 bytes (32 MiB) is used.
int64_t defaultMinFileSize() {
  if (int64_t configured = IEGlobalSettings().MinFileSize; configured >= 0) return configured;
  long pages = ::sysconf(_SC_PHYS_PAGES);
  long pageSize = ::sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return 33554432;
  return int64_t(double(pages) * double(pageSize) / 1.1);
}

// One pixel of `format` holding `value` (raw for the grey and index formats, a colour
// reference for the colour formats), for filling.
struct PixelPattern {
  uint8_t bytes[8] = {};
  bool white = false;
};

// Trunc(value), with NaN and values beyond the 32-bit range (whose conversion C++ leaves
// undefined) mapped to 0 and the nearest end.
int64_t truncated(double value) {
  // NaN is the only value unequal to itself. The upper end is the unsigned 32-bit maximum, so
  // colour references above the signed range pass; -5e9 becomes -2147483648.
  if (!(value == value)) return 0;
  return int64_t(std::clamp(value, -2147483648.0, 4294967295.0));
}

PixelPattern patternFor(TIEPixelFormat format, double value) {
  PixelPattern p;
  const int64_t raw = truncated(value);
  // Whiteness is judged on the low 24 bits of the reference, not on the converted colour.
  const TRGB colour = colorToRGB(TColor(raw));
  const bool whiteColour = (TColor(raw) & 0xFFFFFF) == 0xFFFFFF;
  switch (format) {
    case ie1g:
      // Any non-zero value sets the bit. The byte is all ones, so Fill's memset sets every bit of
      // the row.
      p.bytes[0] = raw != 0 ? 0xFF : 0;
      p.white = raw != 0;
      break;
    case ie8p:
    case ie8g:
      // Values wrap to the low byte: 256 fills with 0, and 300 fills with 44.
      p.bytes[0] = uint8_t(raw);
      p.white = p.bytes[0] == 255;
      break;
    case ie16g: {
      // For ie16g the value is taken raw, so 255 gives 255 out of 65535, not a scaled byte.
      uint16_t w = uint16_t(raw);
      std::memcpy(p.bytes, &w, 2);
      p.white = w == 65535;
      break;
    }
    case ie32f: {
      // ie32f uses the untruncated value, so 0.5 stays 0.5; only exactly 1.0 counts as white.
      float f = float(value);
      std::memcpy(p.bytes, &f, 4);
      p.white = f == 1.0f;
      break;
    }
    case ie24RGB: std::memcpy(p.bytes, &colour, 3); p.white = whiteColour; break;
    case ie32RGB: {
      TRGBA c{colour.b, colour.g, colour.r, 255};
      std::memcpy(p.bytes, &c, 4);
      p.white = whiteColour;
      break;
    }
    case ie48RGB: {
      // Each 8-bit channel is widened by 257, so 255 becomes 65535 and 128 becomes 32896.
      TRGB48 c{uint16_t(colour.r * 257), uint16_t(colour.g * 257), uint16_t(colour.b * 257)};
      std::memcpy(p.bytes, &c, 6);
      p.white = whiteColour;
      break;
    }
    case ieCMYK: {
      TCMYK c = rgbToCMYK(colour);
      std::memcpy(p.bytes, &c, 4);
      p.white = whiteColour;
      break;
    }
    case ieCIELab: {
      TCIELab c = rgbToLab(colour);
      std::memcpy(p.bytes, &c, 3);
      p.white = whiteColour;
      break;
    }
    case ienull: break;
  }
  return p;
}

// Copies `count` bits of a 1-bit row; right to left when the two runs overlap that way.
void copyBits(const uint8_t* src, int srcX, uint8_t* dst, int dstX, int count, bool rightToLeft) {
  // Bits run from the high bit of each byte. When the destination lies to the right in the same
  // row, copying from the last bit down means no source bit is overwritten before it is read.
  for (int i = 0; i < count; ++i) {
    const int k = rightToLeft ? count - 1 - i : i;
    const int sx = srcX + k, dx = dstX + k;
    const uint8_t bit = uint8_t(0x80 >> (dx & 7));
    const bool on = src[sx >> 3] & (0x80 >> (sx & 7));
    dst[dx >> 3] = on ? dst[dx >> 3] | bit : dst[dx >> 3] & uint8_t(~bit);
  }
}

// a = 255 keeps the pixel, a = 0 gives the background; rounded to the nearest.
uint8_t blend(int c, int bg, int a) {
  // The negative difference is handled apart so that integer division rounds to the nearest for
  // both signs rather than toward zero. c 200, bg 0, a 128 gives 100, and c 0, bg 200, a 128 also
  // gives 100.
  int d = (c - bg) * a;
  return uint8_t(bg + (d >= 0 ? (d + 127) / 255 : -((-d + 127) / 255)));
}

template <typename Pixel>
bool isGreyPixel(const Pixel& c) {
  return c.r == c.g && c.g == c.b;
}

template <typename Pixel>
bool allPixelsGrey(const TIEBitmap& bitmap) {
  for (int y = 0; y < bitmap.Height(); ++y) {
    const auto* row = reinterpret_cast<const Pixel*>(bitmap.Scanline(y));
    if (!std::all_of(row, row + bitmap.Width(), isGreyPixel<Pixel>)) return false;
  }
  return true;
}

}  // namespace

// The other constructors delegate here, so each bitmap takes the threshold defaultMinFileSize
// gives when it is made.
TIEBitmap::TIEBitmap() : fMinFileSize(defaultMinFileSize()) {}

TIEBitmap::TIEBitmap(int ImageWidth, int ImageHeight, TIEPixelFormat ImagePixelFormat) : TIEBitmap() {
  Allocate(ImageWidth, ImageHeight, ImagePixelFormat);
}

TIEBitmap::TIEBitmap(const TIEBitmap& image) : TIEBitmap() { Assign(image); }

TIEBitmap::TIEBitmap(const TIEBitmap& image, const TIERect& rect) : TIEBitmap() { AssignRect(image, rect); }

TIEBitmap::~TIEBitmap() = default;

// fIsAlpha is set first, so the plane never grows a plane of its own. A failed Allocate still
// returns the plane, empty, rather than null.
std::unique_ptr<TIEBitmap> TIEBitmap::CreateAsAlphaChannel(int ImageWidth, int ImageHeight, TIELocation ImageLocation) {
  auto alpha = std::make_unique<TIEBitmap>();
  alpha->fIsAlpha = true;
  alpha->SetLocation(ImageLocation);
  if (alpha->Allocate(ImageWidth, ImageHeight, ie8g)) alpha->Fill(255);
  return alpha;
}

// --- storage ------------------------------------------------------------------------------

void TIEBitmap::resetStorage(bool freeAlpha) {
  // Sizes, format and row length are cleared together with the storage, so no field describes
  // freed pixels. The alpha plane goes only when asked.
  fStorage.reset();
  fMemory = nullptr;
  fWidth = fHeight = fBitCount = fChannelCount = 0;
  fRowLen = 0;
  fPixelFormat = ienull;
  if (freeAlpha) fAlphaChannel.reset();
}

bool TIEBitmap::allocatePixels() {
  // The row length and the total size come from checked helpers; an empty result from either fails
  // the allocation before any storage is asked for.
  auto rowLen = paddedRowBytes(uint64_t(fWidth), unsigned(fBitCount), unsigned(fBitAlignment));
  auto size = rowLen ? checkedMul(*rowLen, uint64_t(fHeight)) : std::nullopt;
  if (!size) return false;
  fRowLen = int64_t(*rowLen);
  // Images above the threshold go to a mapped file, the others to memory; each falls back
  // to the other kind when its own cannot be had.
  const bool large = int64_t(*size) > fMinFileSize;
  fLocation = large ? ieFile : ieMemory;
  fStorage = PixelStorage::create(*size, large ? PixelStorage::Kind::File : PixelStorage::Kind::Memory);
  if (!fStorage) return false;
  // Set again from what create returned, so fLocation reports the kind actually obtained, not the
  // one asked for.
  fLocation = fStorage->kind() == PixelStorage::Kind::File ? ieFile : ieMemory;
  fMemory = fStorage->data();
  return true;
}

bool TIEBitmap::Allocate(int ImageWidth, int ImageHeight, TIEPixelFormat ImagePixelFormat) {
  // With the same size and format and storage present, the pixels stay as they were, not cleared,
  // and only Changed is raised. fFullReallocate forces the full path after FreeImage or during a
  // copy.
  if (!fFullReallocate && fStorage && ImageWidth == fWidth && ImageHeight == fHeight && ImagePixelFormat == fPixelFormat) {
    Changed();
    return true;
  }
  resetStorage(true);
  fFullReallocate = false;
  // ienull and sizes over the pixel budget fail. The bitmap is then left empty, with zero sizes.
  bool ok = ImagePixelFormat != ienull && withinPixelBudget(ImageWidth, ImageHeight);
  if (ok) {
    fWidth = ImageWidth;
    fHeight = ImageHeight;
    fPixelFormat = ImagePixelFormat;
    fBitCount = bitCountOf(ImagePixelFormat);
    fChannelCount = channelCountOf(ImagePixelFormat);
    ok = allocatePixels();
    if (!ok) resetStorage(true);
  }
  fFull = false;
  Changed();
  return ok;
}

bool TIEBitmap::Allocate(int ImageWidth, int ImageHeight, TColor FillColor, int Alpha) {
  if (!Allocate(ImageWidth, ImageHeight, ie24RGB)) return false;
  Fill(FillColor);
  if (Alpha < 255) AlphaFill(Alpha);
  return true;
}

void TIEBitmap::FreeImage(bool freeAlpha) {
  resetStorage(freeAlpha);
  fFullReallocate = true;
}

void TIEBitmap::SetPixelFormat(TIEPixelFormat v) {
  if (v == fPixelFormat || IsEmpty() || v == ienull) return;
  convertPixelFormat(*this, v);
}

uint8_t* TIEBitmap::GetScanLine(int Row) const {
  // With a bottom-left origin, row 0 is the last stored row, so callers always number rows from
  // the top: at height 100, row 0 reads stored row 99.
  const int64_t storedRow = fOrigin == ieboBOTTOMLEFT ? int64_t(fHeight) - 1 - Row : Row;
  return fMemory + storedRow * fRowLen;
}

uint8_t* TIEBitmap::GetSegment(int Row, int Col, int Width) const {
  // The column is widened to 64 bits before multiplying. For ie1g, Col * 1 / 8 gives the byte that
  // holds the column's bit.
  return GetScanLine(Row) + int64_t(Col) * fBitCount / 8;
}

// --- pixels -------------------------------------------------------------------------------

bool TIEBitmap::GetPixels_ie1g(int x, int y) const { return Scanline(y)[x >> 3] & (0x80 >> (x & 7)); }

void TIEBitmap::SetPixels_ie1g(int x, int y, bool value) {
  uint8_t& byte = Scanline(y)[x >> 3];
  const uint8_t bit = uint8_t(0x80 >> (x & 7));
  byte = value ? byte | bit : byte & uint8_t(~bit);
}

uint16_t TIEBitmap::GetPixels_ie16g(int x, int y) const {
  uint16_t v;
  // memcpy reads the value without a typed access at an address that may not be aligned for
  // uint16_t.
  std::memcpy(&v, Scanline(y) + 2 * int64_t(x), 2);
  return v;
}

void TIEBitmap::SetPixels_ie16g(int x, int y, uint16_t value) { std::memcpy(Scanline(y) + 2 * int64_t(x), &value, 2); }

float TIEBitmap::GetPixels_ie32f(int x, int y) const {
  float v;
  std::memcpy(&v, Scanline(y) + 4 * int64_t(x), 4);
  return v;
}

void TIEBitmap::SetPixels_ie32f(int x, int y, float value) { std::memcpy(Scanline(y) + 4 * int64_t(x), &value, 4); }

TCMYK TIEBitmap::GetPixels_ieCMYK(int x, int y) const {
  TCMYK v;
  std::memcpy(&v, Scanline(y) + 4 * int64_t(x), 4);
  return v;
}

void TIEBitmap::SetPixels_ieCMYK(int x, int y, TCMYK value) { std::memcpy(Scanline(y) + 4 * int64_t(x), &value, 4); }

TCIELab TIEBitmap::GetPixels_ieCIELab(int x, int y) const {
  TCIELab v;
  std::memcpy(&v, Scanline(y) + 3 * int64_t(x), 3);
  return v;
}

void TIEBitmap::SetPixels_ieCIELab(int x, int y, TCIELab value) { std::memcpy(Scanline(y) + 3 * int64_t(x), &value, 3); }

TRGB TIEBitmap::GetPixels(int x, int y) const {
  switch (fPixelFormat) {
    case ie1g: return GetPixels_ie1g(x, y) ? TRGB{255, 255, 255} : TRGB{0, 0, 0};
    case ie8p: return fRGBPalette[GetPixels_ie8(x, y)];
    case ie8g: {
      uint8_t v = GetPixels_ie8(x, y);
      return TRGB{v, v, v};
    }
    case ie16g: {
      // 16-bit grey keeps only its high byte, so 0x8040 shows as 0x80.
      uint8_t v = uint8_t(GetPixels_ie16g(x, y) >> 8);
      return TRGB{v, v, v};
    }
    case ie24RGB: return GetPixels_ie24RGB(x, y);
    case ie32RGB: {
      TRGBA c = GetPixels_ie32RGB(x, y);
      return TRGB{c.b, c.g, c.r};
    }
    case ie48RGB: {
      TRGB48 c = GetPixels_ie48RGB(x, y);
      return TRGB{uint8_t(c.b >> 8), uint8_t(c.g >> 8), uint8_t(c.r >> 8)};
    }
    case ie32f: {
      uint8_t v = floatToByte(GetPixels_ie32f(x, y));
      return TRGB{v, v, v};
    }
    case ieCMYK: return cmykToRGB(GetPixels_ieCMYK(x, y));
    case ieCIELab: return labToRGB(GetPixels_ieCIELab(x, y));
    case ienull: break;
  }
  return TRGB{0, 0, 0};
}

void TIEBitmap::SetPixels(int x, int y, TRGB value) {
  const GreyWeights weights = GreyWeights::current();
  switch (fPixelFormat) {
    case ie1g: SetPixels_ie1g(x, y, value.r || value.g || value.b); break;
    case ie8g: SetPixels_ie8(x, y, weights.grey(value)); break;
    // The weighted grey byte is widened by 257 for 16 bits and divided by 255 for float, so 255
    // gives 65535 and 1.0.
    case ie16g: SetPixels_ie16g(x, y, uint16_t(weights.grey(value) * 257)); break;
    case ie32f: SetPixels_ie32f(x, y, weights.grey(value) / 255.0f); break;
    case ie24RGB: SetPixels_ie24RGB(x, y, value); break;
    case ie32RGB: SetPixels_ie32RGB(x, y, TRGBA{value.b, value.g, value.r, 255}); break;
    case ie48RGB: SetPixels_ie48RGB(x, y, TRGB48{uint16_t(value.r * 257), uint16_t(value.g * 257), uint16_t(value.b * 257)}); break;
    case ieCMYK: SetPixels_ieCMYK(x, y, rgbToCMYK(value)); break;
    case ieCIELab: SetPixels_ieCIELab(x, y, rgbToLab(value)); break;
    case ie8p:
    case ienull: break;
  }
}

bool TIEBitmap::IsGrayScale() const {
  switch (fPixelFormat) {
    // A palette counts as grey only when every entry has equal channels, used or not. Formats not
    // listed, CMYK and CIELab included, report true without looking at any pixel.
    case ie8p: return std::all_of(fRGBPalette.begin(), fRGBPalette.end(), isGreyPixel<TRGB>);
    case ie24RGB: return allPixelsGrey<TRGB>(*this);
    case ie32RGB: return allPixelsGrey<TRGBA>(*this);
    case ie48RGB: return allPixelsGrey<TRGB48>(*this);
    default: return true;
  }
}

void TIEBitmap::CopyPaletteTo(TIEBitmap& Dest) const {
  Dest.fRGBPalette = fRGBPalette;
  Dest.fPaletteUsed = fPaletteUsed;
}

// --- alpha --------------------------------------------------------------------------------

TIEBitmap* TIEBitmap::AlphaChannel() {
  // An alpha plane has no plane of its own and gets null. A plane is created on the first request,
  // starts fully opaque and raises Changed; if its allocation fails, an empty plane is returned.
  if (fIsAlpha) return nullptr;
  if (!fAlphaChannel) {
    // The plane follows its owner's storage threshold, so a huge image keeps it on disk too.
    auto alpha = std::make_unique<TIEBitmap>();
    alpha->fIsAlpha = true;
    alpha->fMinFileSize = fMinFileSize;
    if (alpha->Allocate(fWidth, fHeight, ie8g)) alpha->Fill(255);
    fAlphaChannel = std::move(alpha);
    Changed();
  }
  return fAlphaChannel.get();
}

bool TIEBitmap::HasTransparentPixels() const {
  if (!fAlphaChannel) return false;
  for (int y = 0; y < fAlphaChannel->Height(); ++y) {
    const uint8_t* row = fAlphaChannel->Scanline(y);
    if (std::any_of(row, row + fAlphaChannel->Width(), [](uint8_t a) { return a != 255; })) return true;
  }
  return false;
}

void TIEBitmap::RemoveAlphaChannel(bool Merge, TColor BackgroundColor) {
  if (fIsAlpha || !fAlphaChannel) return;
  // Merging is done only for ie24RGB with a plane of the same size. In every other case the plane
  // is simply removed and the pixels stay as they are.
  if (Merge && fPixelFormat == ie24RGB && fAlphaChannel->Width() == fWidth && fAlphaChannel->Height() == fHeight) {
    const TRGB bg = resolvedRGB(BackgroundColor);
    for (int y = 0; y < fHeight; ++y) {
      TRGB* row = reinterpret_cast<TRGB*>(Scanline(y));
      const uint8_t* alpha = fAlphaChannel->Scanline(y);
      for (int x = 0; x < fWidth; ++x) {
        const int a = alpha[x];
        if (a == 255) continue;
        row[x] = TRGB{blend(row[x].b, bg.b, a), blend(row[x].g, bg.g, a), blend(row[x].r, bg.r, a)};
      }
    }
  }
  fAlphaChannel.reset();
  Changed();
}

void TIEBitmap::ReplaceAlphaChannel(std::unique_ptr<TIEBitmap> Value) {
  if (fIsAlpha) return;
  if (Value) Value->fIsAlpha = true;
  fAlphaChannel = std::move(Value);
  Changed();
}

std::unique_ptr<TIEBitmap> TIEBitmap::DetachAlphaChannel(bool CreateIfNotExists) {
  if (CreateIfNotExists) AlphaChannel();
  auto alpha = std::move(fAlphaChannel);
  if (alpha) Changed();
  return alpha;
}

void TIEBitmap::AlphaFill(int Value) {
  if (auto* alpha = AlphaChannel()) alpha->Fill(Value);
}

void TIEBitmap::AlphaFillRect(int x1, int y1, int x2, int y2, int Value) {
  if (auto* alpha = AlphaChannel()) alpha->FillRect(x1, y1, x2, y2, Value);
}

// --- copying ------------------------------------------------------------------------------

void TIEBitmap::assignParams(const TIEBitmap& Source) {
  fIOParams = Source.fIOParams ? Source.fIOParams->CloneFor(this) : nullptr;
}

void TIEBitmap::AssignEx(const TIEBitmap& Source, bool AssignParams) {
  if (&Source == this) return;
  if (AssignParams) assignParams(Source);
  fBitAlignment = Source.fBitAlignment;
  // Setting this flag stops Allocate from reusing the present storage while the source's layout is
  // copied; it is set again at the end because Allocate clears it.
  fFullReallocate = true;
  if (Source.IsEmpty()) {
    FreeImage(true);
  } else if (Allocate(Source.fWidth, Source.fHeight, Source.fPixelFormat)) {
    fOrigin = Source.fOrigin;
    // Same size, format, alignment and origin: the blocks have the same layout.
    std::memcpy(fMemory, Source.fMemory, size_t(fRowLen) * size_t(fHeight));
    fRGBPalette = Source.fRGBPalette;
    fPaletteUsed = Source.fPaletteUsed;
    fColorProfile = Source.fColorProfile;
    fFull = Source.fFull;
    // Allocate has already freed this bitmap's own plane, so without a source plane the copy has
    // none. A source plane is copied pixels only, without its parameters.
    if (Source.fAlphaChannel && !fIsAlpha) {
      auto alpha = std::make_unique<TIEBitmap>();
      alpha->fIsAlpha = true;
      alpha->AssignEx(*Source.fAlphaChannel, false);
      fAlphaChannel = std::move(alpha);
    }
  }
  fFullReallocate = true;
  Changed();
}

void TIEBitmap::Assign(TIEBitmap&& Source) {
  if (&Source == this) return;
  // Swap gives this bitmap the source's storage and gives the source this one's; freeing the
  // source then leaves it empty, and no pixels are copied.
  Swap(Source);
  Source.FreeImage(true);
}

void TIEBitmap::Swap(TIEBitmap& Other) {
  if (&Other == this) return;
  using std::swap;
  swap(fStorage, Other.fStorage);
  swap(fMemory, Other.fMemory);
  swap(fRGBPalette, Other.fRGBPalette);
  swap(fPaletteUsed, Other.fPaletteUsed);
  swap(fColorProfile, Other.fColorProfile);
  swap(fAlphaChannel, Other.fAlphaChannel);
  swap(fOrigin, Other.fOrigin);
  swap(fWidth, Other.fWidth);
  swap(fHeight, Other.fHeight);
  swap(fBitCount, Other.fBitCount);
  swap(fChannelCount, Other.fChannelCount);
  swap(fRowLen, Other.fRowLen);
  swap(fPixelFormat, Other.fPixelFormat);
  swap(fLocation, Other.fLocation);
  swap(fFull, Other.fFull);
  swap(fBitAlignment, Other.fBitAlignment);
  // fIsAlpha, fMinFileSize and the parameters are not exchanged, so each object keeps its role; an
  // alpha plane drops any plane the swap handed it.
  for (TIEBitmap* b : {this, &Other}) {
    if (b->fIsAlpha) b->fAlphaChannel.reset();  // an alpha plane has none of its own
    b->fFullReallocate = true;
    b->Changed();
  }
}

void TIEBitmap::AssignImage(const TIEBitmap& Source) {
  if (&Source == this || Source.IsEmpty()) return;
  // The own alpha plane survives when it still fits the new size.
  auto alpha = std::move(fAlphaChannel);
  fFullReallocate = true;
  // If Allocate fails, the held plane is released with the local pointer, and the bitmap ends
  // empty with no plane.
  if (!Allocate(Source.fWidth, Source.fHeight, Source.fPixelFormat)) return;
  Source.CopyRectTo(*this, 0, 0, 0, 0, fWidth, fHeight);
  Source.CopyPaletteTo(*this);
  fColorProfile = Source.fColorProfile;
  if (alpha && alpha->Width() == fWidth && alpha->Height() == fHeight) fAlphaChannel = std::move(alpha);
  Changed();
}

void TIEBitmap::AssignRect(const TIEBitmap& Source, const TIERect& SourceRect, bool AssignParams) {
  if (AssignParams && &Source != this) assignParams(Source);
  const int x1 = std::max(SourceRect.Left, 0), y1 = std::max(SourceRect.Top, 0);
  // Right and Bottom are exclusive and the rectangle is clipped to the source: {-5, 0, 10, 10} on
  // an 8×8 source copies 8×8 from (0, 0).
  const int x2 = std::min(SourceRect.Right, Source.fWidth), y2 = std::min(SourceRect.Bottom, Source.fHeight);
  fFullReallocate = true;
  if (x2 <= x1 || y2 <= y1 || !Allocate(x2 - x1, y2 - y1, Source.fPixelFormat)) {
    FreeImage(true);
    return;
  }
  Source.CopyPaletteTo(*this);
  Source.CopyRectTo(*this, x1, y1, 0, 0, fWidth, fHeight, Source.HasAlphaChannel());
  Changed();
}

void TIEBitmap::CopyRectTo(TIEBitmap& Dest, int SrcX, int SrcY, int DstX, int DstY, int RectWidth, int RectHeight,
                           bool CopyAlpha) const {
  // Clip to the source and the destination.
  if (SrcX < 0) { DstX -= SrcX; RectWidth += SrcX; SrcX = 0; }
  if (SrcY < 0) { DstY -= SrcY; RectHeight += SrcY; SrcY = 0; }
  if (DstX < 0) { SrcX -= DstX; RectWidth += DstX; DstX = 0; }
  if (DstY < 0) { SrcY -= DstY; RectHeight += DstY; DstY = 0; }
  // After the left and top cuts, the width and height are cut to what fits in both bitmaps. SrcX
  // -3, DstX 0, width 10 becomes SrcX 0, DstX 3, width 7.
  RectWidth = std::min({RectWidth, fWidth - SrcX, Dest.fWidth - DstX});
  RectHeight = std::min({RectHeight, fHeight - SrcY, Dest.fHeight - DstY});
  if (RectWidth <= 0 || RectHeight <= 0) return;

  // Within one bitmap, a rectangle moved down is copied from its bottom row up so that no
  // source row is overwritten before it is read.
  const bool upwards = &Dest == this && DstY > SrcY;
  for (int i = 0; i < RectHeight; ++i) {
    const int y = upwards ? RectHeight - 1 - i : i;
    // Same byte format: memmove, which allows overlap within one bitmap. ie1g goes bit by bit,
    // since its columns do not start on byte bounds. Mixed formats convert each pixel through
    // TRGB.
    if (Dest.fPixelFormat == fPixelFormat && fPixelFormat != ie1g) {
      std::memmove(Dest.GetSegment(DstY + y, DstX, RectWidth), GetSegment(SrcY + y, SrcX, RectWidth),
                   size_t(RectWidth) * size_t(fBitCount / 8));
    } else if (Dest.fPixelFormat == ie1g && fPixelFormat == ie1g) {
      copyBits(Scanline(SrcY + y), SrcX, Dest.Scanline(DstY + y), DstX, RectWidth, &Dest == this && DstX > SrcX);
    } else {
      for (int x = 0; x < RectWidth; ++x) Dest.SetPixels(DstX + x, DstY + y, GetPixels(SrcX + x, SrcY + y));
    }
  }

  if (CopyAlpha && !Dest.fIsAlpha) {
    if (fAlphaChannel) {
      // The source's plane is copied into the destination's plane, which is created on demand.
      // Without a source plane, an existing destination plane is made opaque over the rectangle,
      // as an opaque source would be.
      fAlphaChannel->CopyRectTo(*Dest.AlphaChannel(), SrcX, SrcY, DstX, DstY, RectWidth, RectHeight);
    } else if (Dest.fAlphaChannel) {
      Dest.fAlphaChannel->FillRect(DstX, DstY, DstX + RectWidth - 1, DstY + RectHeight - 1, 255);
    }
  }
}

bool TIEBitmap::CopyFromMemory(const void* SrcBuffer, int Width, int Height, TIEPixelFormat Format, int64_t SrcRowLen) {
  if (!Allocate(Width, Height, Format)) return false;
  // Each row copies the shorter of the two row lengths. A source row of 30 bytes into rows of 32
  // copies 30, leaving the last 2 bytes as they were.
  const size_t bytes = size_t(std::min<int64_t>(SrcRowLen, fRowLen));
  const auto* src = static_cast<const uint8_t*>(SrcBuffer);
  for (int y = 0; y < Height; ++y) std::memcpy(Scanline(y), src + y * SrcRowLen, bytes);
  Changed();
  return true;
}

void TIEBitmap::CopyFromTIEMask(const TIEMask& Mask) {
  if (fIsAlpha || Mask.Width() != fWidth || Mask.Height() != fHeight || IsEmpty()) return;
  TIEBitmap* alpha = AlphaChannel();
  bool opaque = true;
  for (int y = 0; y < fHeight; ++y) {
    uint8_t* row = alpha->Scanline(y);
    if (Mask.BitsPerPixel() == 8) {
      std::memcpy(row, Mask.Scanline(y), size_t(fWidth));
    } else {
      for (int x = 0; x < fWidth; ++x) row[x] = uint8_t(Mask.GetPixel(x, y));
    }
    opaque = opaque && std::all_of(row, row + fWidth, [](uint8_t a) { return a == 255; });
  }
  alpha->fFull = opaque;  // the plane was created full; the mask may make it partly transparent
  Changed();
}

// --- filling ------------------------------------------------------------------------------

void TIEBitmap::fillRow(uint8_t* row, int x1, int x2, double value) const {
  const PixelPattern p = patternFor(fPixelFormat, value);
  // ie1g is set bit by bit, since x1 and x2 need not fall on byte edges.
  if (fPixelFormat == ie1g) {
    for (int x = x1; x <= x2; ++x) {
      const uint8_t bit = uint8_t(0x80 >> (x & 7));
      row[x >> 3] = p.bytes[0] ? row[x >> 3] | bit : row[x >> 3] & uint8_t(~bit);
    }
    return;
  }
  const int bpp = fBitCount / 8;
  uint8_t* dst = row + int64_t(x1) * bpp;
  if (bpp == 1) {
    std::memset(dst, p.bytes[0], size_t(x2 - x1 + 1));
    return;
  }
  for (int x = x1; x <= x2; ++x, dst += bpp) std::memcpy(dst, p.bytes, size_t(bpp));
}

void TIEBitmap::Fill(double Value) {
  if (IsEmpty()) return;
  const PixelPattern pattern = patternFor(fPixelFormat, Value);
  if (fBitCount <= 8) std::memset(Scanline(0), pattern.bytes[0], size_t(fRowLen));  // padding bits too
  else fillRow(Scanline(0), 0, fWidth - 1, Value);
  // Only the first row is built; the others are copies of it, padding included.
  for (int y = 1; y < fHeight; ++y) std::memcpy(Scanline(y), Scanline(0), size_t(fRowLen));
  // fFull records whether every pixel now holds the white value, which for an alpha plane means
  // fully opaque. FillRect leaves it alone.
  fFull = pattern.white;
}

void TIEBitmap::FillRect(int x1, int y1, int x2, int y2, double Value) {
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, fWidth - 1);
  y2 = std::min(y2, fHeight - 1);
  // Corners are inclusive and clipped to the bitmap. A rectangle that is empty after clipping
  // writes nothing.
  for (int y = y1; y <= y2 && x1 <= x2; ++y) fillRow(Scanline(y), x1, x2, Value);
}

// --- geometry -----------------------------------------------------------------------------

namespace {

// Where a picture starts in a span `room` pixels longer than itself (room < 0 cuts it).
int placement(int room, bool atStart, bool centred) { return atStart ? 0 : centred ? room / 2 : room; }

}  // namespace

bool TIEBitmap::Resize(int NewWidth, int NewHeight, double Background, int Alpha, TIEResizeHAlign HorizAlign,
                       TIEResizeVAlign VertAlign) {
  // Changes the canvas, not the scale. The picture is placed by the alignment on a new bitmap
  // filled with Background, and cut where the canvas is smaller.
  if (NewWidth < 1 || NewHeight < 1 || IsEmpty()) return false;
  TIEBitmap resized;
  resized.SetMinFileSize(fMinFileSize);
  if (!resized.Allocate(NewWidth, NewHeight, fPixelFormat)) return false;
  resized.Fill(Background);
  // fFull stays set only if the background is white and the picture was already full.
  resized.SetFull(resized.Full() && fFull);
  CopyPaletteTo(resized);
  resized.ColorProfile() = fColorProfile;
  // 100 wide to 140, centred, gives dx 20. 100 wide to 60, right-aligned, gives dx -40, and
  // CopyRectTo's clipping drops the left 40 columns.
  const int dx = placement(NewWidth - fWidth, HorizAlign == TIEResizeHAlign::Left, HorizAlign == TIEResizeHAlign::Center);
  const int dy = placement(NewHeight - fHeight, VertAlign == TIEResizeVAlign::Top, VertAlign == TIEResizeVAlign::Center);
  CopyRectTo(resized, 0, 0, dx, dy, fWidth, fHeight);
  // A plane is made when the picture had one or Alpha is below 255. The new area takes Alpha, and
  // the picture's area takes its own alpha, or 255 when it had none.
  if (fAlphaChannel || Alpha < 255) {
    TIEBitmap* alpha = resized.AlphaChannel();
    // A plane that cannot be allocated fails the resize and leaves this bitmap unchanged.
    if (!alpha || alpha->IsEmpty()) return false;
    alpha->Fill(std::clamp(Alpha, 0, 255));
    // Without a plane of its own the picture was opaque.
    if (fAlphaChannel) fAlphaChannel->CopyRectTo(*alpha, 0, 0, dx, dy, fWidth, fHeight);
    else alpha->FillRect(dx, dy, dx + fWidth - 1, dy + fHeight - 1, 255);
  }
  Assign(std::move(resized));
  return true;
}

void TIEBitmap::Changed() {
  fModified = true;
  if (OnChanged) OnChanged(this);
}

}  // namespace vm
