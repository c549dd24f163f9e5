// TIEBitmap: the one in-memory image every part of the engine reads and writes.
//
// A width x height raster in one of the eleven TIEPixelFormat formats, with an optional 8-bit
// alpha plane (itself a TIEBitmap, 255 = opaque) and a 256-entry palette for ie8p. Rows are
// padded to 32 bits; row 0 is the top row for every caller whatever the storage order. Pixels
// live in aligned memory, or in a mapped temporary file when they exceed MinFileSize, and the
// row interface is the same in both cases.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "image/events.h"
#include "image/global_settings.h"
#include "image/icc_profile.h"
#include "image/pixel_format.h"

namespace vm {

class PixelStorage;
class TIEMask;
class TIOParams;

// What a bitmap keeps of the I/O parameters of its file. The parameters belong to the I/O
// library above this one: TIOParams implements this interface, so that the bitmap can own,
// copy and free them without knowing their type.
class TIEBitmapParams {
 public:
  virtual ~TIEBitmapParams() = default;
  // A copy whose AttachedTo is `owner`.
  virtual std::unique_ptr<TIEBitmapParams> CloneFor(void* owner) const = 0;
};

// Where the old picture sits in a bitmap that Resize makes larger or smaller around it.
enum class TIEResizeHAlign { Left, Center, Right };
enum class TIEResizeVAlign { Top, Center, Bottom };

enum TIELocation { ieMemory, ieFile, ieTBitmap };
enum TIEBitmapOrigin { ieboBOTTOMLEFT, ieboTOPLEFT };

struct TIERect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;  // Right and Bottom exclusive
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
};

class TIEBitmap {
 public:
  TIEBitmap();
  TIEBitmap(int ImageWidth, int ImageHeight, TIEPixelFormat ImagePixelFormat);
  TIEBitmap(const TIEBitmap& image);
  TIEBitmap(const TIEBitmap& image, const TIERect& rect);
  // Loads a file through the I/O engine (format from the content, the extension as fallback).
  // IOParams, when given, holds the reading options (ImageIndex and the format groups) and
  // receives the file's description, which also becomes the bitmap's Params. Raises
  // EIEException when the file cannot be read. Defined in vm_io: link it to use this form.
  explicit TIEBitmap(const std::filesystem::path& FileName, TIOParams* IOParams = nullptr);
  TIEBitmap& operator=(const TIEBitmap&) = delete;
  ~TIEBitmap();

  // An ie8g plane marked as alpha, filled with 255.
  static std::unique_ptr<TIEBitmap> CreateAsAlphaChannel(int ImageWidth, int ImageHeight, TIELocation ImageLocation);

  // Size and format -------------------------------------------------------------------------
  // Reallocates when the size or format differs (or after creation and Assign); the new pixels
  // are not initialised. Fails (false, empty bitmap) for a non-positive size, ienull, a size
  // beyond the pixel budget or no memory. Always ends with Changed.
  bool Allocate(int ImageWidth, int ImageHeight, TIEPixelFormat ImagePixelFormat);
  // ie24RGB filled with FillColor; an alpha plane filled with Alpha when Alpha < 255.
  bool Allocate(int ImageWidth, int ImageHeight, TColor FillColor, int Alpha);
  int Width() const { return fWidth; }
  int Height() const { return fHeight; }
  void SetWidth(int v) { Allocate(v, fHeight, fPixelFormat); }
  void SetHeight(int v) { Allocate(fWidth, v, fPixelFormat); }
  void Clear() { FreeImage(true); }
  void FreeImage(bool freeAlpha);

  TIEPixelFormat PixelFormat() const { return fPixelFormat; }
  // Converts the pixels to the new format in place (no effect when unchanged).
  void SetPixelFormat(TIEPixelFormat v);

  bool IsEmpty() const { return fWidth == 0 || fHeight == 0 || fBitCount == 0; }
  int BitCount() const { return fBitCount; }
  int ChannelCount() const { return fChannelCount; }
  int64_t RowLen() const { return fRowLen; }
  TIELocation Location() const { return fLocation; }
  void SetLocation(TIELocation v) { fLocation = v == ieTBitmap ? ieMemory : v; }
  TIEBitmapOrigin Origin() const { return fOrigin; }
  bool Full() const { return fFull; }
  // Readers that write an alpha plane's rows directly clear it when a pixel is not opaque.
  void SetFull(bool v) { fFull = v; }
  // ie8p: every palette entry has three equal channels; ie24RGB, ie32RGB, ie48RGB: every
  // pixel has; every other format counts as grey.
  bool IsGrayScale() const;
  bool Modified() const { return fModified; }
  void SetModified(bool v) { fModified = v; }
  bool IsAlpha() const { return fIsAlpha; }
  int64_t MinFileSize() const { return fMinFileSize; }
  void SetMinFileSize(int64_t v) { fMinFileSize = v; }
  TIEDitherMethod DefaultDitherMethod() const { return fDefaultDitherMethod; }
  void SetDefaultDitherMethod(TIEDitherMethod v) { fDefaultDitherMethod = v; }

  // Row and pixel access (no coordinate checks: callers keep 0 <= x < Width, 0 <= y < Height)
  // Rows stay valid until the next reallocation, with either storage.
  uint8_t* Scanline(int Row) const { return GetScanLine(Row); }
  uint8_t* GetScanLine(int Row) const;
  uint8_t* GetRow(int Row) const { return GetScanLine(Row); }
  void FreeRow(int Row) const {}
  uint8_t* GetSegment(int Row, int Col, int Width) const;

  TRGB GetPixels(int x, int y) const;
  void SetPixels(int x, int y, TRGB value);
  bool GetPixels_ie1g(int x, int y) const;
  void SetPixels_ie1g(int x, int y, bool value);
  uint8_t GetPixels_ie8(int x, int y) const { return Scanline(y)[x]; }
  void SetPixels_ie8(int x, int y, uint8_t value) { Scanline(y)[x] = value; }
  uint16_t GetPixels_ie16g(int x, int y) const;
  void SetPixels_ie16g(int x, int y, uint16_t value);
  TRGB GetPixels_ie24RGB(int x, int y) const { return *GetPPixels_ie24RGB(x, y); }
  void SetPixels_ie24RGB(int x, int y, TRGB value) { *GetPPixels_ie24RGB(x, y) = value; }
  float GetPixels_ie32f(int x, int y) const;
  void SetPixels_ie32f(int x, int y, float value);
  TCMYK GetPixels_ieCMYK(int x, int y) const;
  void SetPixels_ieCMYK(int x, int y, TCMYK value);
  TCIELab GetPixels_ieCIELab(int x, int y) const;
  void SetPixels_ieCIELab(int x, int y, TCIELab value);
  TRGB48 GetPixels_ie48RGB(int x, int y) const { return *GetPPixels_ie48RGB(x, y); }
  void SetPixels_ie48RGB(int x, int y, TRGB48 value) { *GetPPixels_ie48RGB(x, y) = value; }
  TRGBA GetPixels_ie32RGB(int x, int y) const { return *GetPPixels_ie32RGB(x, y); }
  void SetPixels_ie32RGB(int x, int y, TRGBA value) { *GetPPixels_ie32RGB(x, y) = value; }
  TRGB* GetPPixels_ie24RGB(int x, int y) const { return reinterpret_cast<TRGB*>(Scanline(y)) + x; }
  TRGBA* GetPPixels_ie32RGB(int x, int y) const { return reinterpret_cast<TRGBA*>(Scanline(y)) + x; }
  TRGB48* GetPPixels_ie48RGB(int x, int y) const { return reinterpret_cast<TRGB48*>(Scanline(y)) + x; }

  // Palette (meaningful for ie8p) --------------------------------------------------------------
  TRGB Palette(int index) const { return GetPalette(index); }
  TRGB GetPalette(int index) const { return fRGBPalette[index & 255]; }
  void SetPalette(int index, TRGB value) { fRGBPalette[index & 255] = value; }
  TRGB* PaletteBuffer() { return fRGBPalette.data(); }
  const TRGB* PaletteBuffer() const { return fRGBPalette.data(); }
  int PaletteLength() const { return fPixelFormat == ie8p ? 256 : 0; }
  // The colour profile of the pixels (an input profile a reader attached); empty when none.
  const TIEICC& ColorProfile() const { return fColorProfile; }
  TIEICC& ColorProfile() { return fColorProfile; }
  int PaletteUsed() const { return fPaletteUsed; }
  void SetPaletteUsed(int v) { fPaletteUsed = v < 1 ? 1 : v > 256 ? 256 : v; }
  void CopyPaletteTo(TIEBitmap& Dest) const;

  // Alpha plane -----------------------------------------------------------------------------
  // Creates the plane on first access (ie8g, all 255); an alpha plane has none of its own.
  TIEBitmap* AlphaChannel();
  TIEBitmap* AlphaChannelOpt() const { return fAlphaChannel.get(); }
  bool HasAlphaChannel() const { return fAlphaChannel != nullptr; }
  // Whether the alpha plane holds any pixel below 255 (the Full flag may be stale).
  bool HasTransparentPixels() const;
  // Drops the plane; with Merge on an ie24RGB bitmap, first blends each pixel onto the colour.
  void RemoveAlphaChannel(bool Merge = false, TColor BackgroundColor = 0xFFFFFF);
  void ReplaceAlphaChannel(std::unique_ptr<TIEBitmap> Value);
  std::unique_ptr<TIEBitmap> DetachAlphaChannel(bool CreateIfNotExists);
  void AlphaFill(int Value);
  void AlphaFillRect(int x1, int y1, int x2, int y2, int Value);

  // I/O parameters -----------------------------------------------------------------------------
  // The parameters of the file this image came from, created with their defaults on first use.
  // Defined in vm_iobase, which owns TIOParams.
  TIOParams& Params();
  bool HasParams() const { return fIOParams != nullptr; }

  // Copying ---------------------------------------------------------------------------------
  // AssignEx(Source, true).
  void Assign(const TIEBitmap& Source) { AssignEx(Source, true); }
  // Size, format, alignment, origin, Full, rows, palette and the alpha plane (the own one goes
  // when Source has none); with AssignParams also Source's I/O parameters.
  void AssignEx(const TIEBitmap& Source, bool AssignParams);
  // Takes the pixels, palette and alpha of Source without copying; Source becomes empty. The
  // own I/O parameters stay: this form hands storage over, as format conversion does.
  void Assign(TIEBitmap&& Source);
  // Exchanges the pictures of two bitmaps without copying a pixel: storage, size, format,
  // layout, palette, colour profile and alpha plane. What belongs to the object rather than to
  // its picture stays: I/O parameters, events, the alpha role, the storage threshold and the
  // dither method. Both raise Changed.
  void Swap(TIEBitmap& Other);
  // Size, format, rows and palette only; keeps the own alpha plane. An empty source changes nothing.
  void AssignImage(const TIEBitmap& Source);
  // The part of SourceRect inside Source (empty when none is), with its alpha; with
  // AssignParams also Source's I/O parameters.
  void AssignRect(const TIEBitmap& Source, const TIERect& SourceRect, bool AssignParams = false);
  // Copies a rectangle into Dest (clipped to both bitmaps); Dest keeps its format.
  void CopyRectTo(TIEBitmap& Dest, int SrcX, int SrcY, int DstX, int DstY, int RectWidth, int RectHeight,
                  bool CopyAlpha = false) const;
  // Rows of `Width` pixels, `SrcRowLen` bytes apart, top row first.
  bool CopyFromMemory(const void* SrcBuffer, int Width, int Height, TIEPixelFormat Format, int64_t SrcRowLen);
  // An 8-bit mask of the bitmap's size becomes the alpha plane (a 1-bit mask: 0 or 255).
  void CopyFromTIEMask(const TIEMask& Mask);

  // Filling ---------------------------------------------------------------------------------
  // Value is a raw value for ie1g, ie8p, ie8g, ie16g and ie32f, a colour reference otherwise.
  void Fill(double Value);
  void FillRect(int x1, int y1, int x2, int y2, double Value);  // inclusive corners, clipped

  // Geometry ----------------------------------------------------------------------------------
  // A new size around the picture, which keeps its pixels and sits where the alignments say
  // (cut where the new size is smaller). The new area is filled with Background (a value as
  // Fill takes it) and, in the alpha plane, with Alpha; a bitmap without alpha gets a plane
  // only when Alpha < 255. False, and nothing changes, for a size below 1 or no memory.
  bool Resize(int NewWidth, int NewHeight, double Background, int Alpha = 255,
              TIEResizeHAlign HorizAlign = TIEResizeHAlign::Left, TIEResizeVAlign VertAlign = TIEResizeVAlign::Top);

  // Change notification ---------------------------------------------------------------------
  void Changed();
  TNotifyEvent OnChanged;
  TIEProgressEvent OnProgress;

 private:
  void resetStorage(bool freeAlpha);
  void assignParams(const TIEBitmap& Source);
  bool allocatePixels();
  void fillRow(uint8_t* row, int x1, int x2, double value) const;

  std::unique_ptr<PixelStorage> fStorage;
  std::array<TRGB, 256> fRGBPalette{};
  int fPaletteUsed = 256;
  TIEICC fColorProfile;
  std::unique_ptr<TIEBitmap> fAlphaChannel;
  uint8_t* fMemory = nullptr;
  TIEBitmapOrigin fOrigin = ieboBOTTOMLEFT;
  int fWidth = 0;
  int fHeight = 0;
  int fBitCount = 0;
  int fChannelCount = 0;
  int64_t fRowLen = 0;
  TIEPixelFormat fPixelFormat = ienull;
  bool fIsAlpha = false;
  TIELocation fLocation = ieFile;
  bool fFull = false;
  int64_t fMinFileSize;
  TIEDitherMethod fDefaultDitherMethod = ieThreshold;
  int fBitAlignment = 32;
  bool fFullReallocate = true;
  bool fModified = false;
  std::unique_ptr<TIEBitmapParams> fIOParams;
};

}  // namespace vm
