#include "view/view_renderer.h"

#include <algorithm>
#include <cstring>

#include "image/row_convert.h"

namespace vm {
namespace {

inline uint32_t packBGR(const uint8_t* p) { return 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]; }

// c = bg + floor((c - bg) x a / 256), the bitmap's own alpha merge; 255 keeps the pixel.
inline uint32_t blendPixel(uint32_t fg, uint32_t bg, int a) {
  if (a == 255) return fg;
  if (a == 0) return bg;
  uint32_t out = 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    const int f = int(fg >> shift & 0xFF), b = int(bg >> shift & 0xFF);
    out |= uint32_t(b + (((f - b) * a) >> 8)) << shift;
  }
  return out;
}

// 24-bit b, g, r pixels to 0xFFRRGGBB, four at a time.
void convertRun24(const uint8_t* src, uint32_t* dst, int n) {
  int i = 0;
  for (; i + 4 <= n; i += 4, src += 12) {
    uint32_t w0, w1, w2;
    std::memcpy(&w0, src, 4);
    std::memcpy(&w1, src + 4, 4);
    std::memcpy(&w2, src + 8, 4);
    // w0 = r1 b1 | r0 g0 b0 ... little-endian: bytes b0 g0 r0 b1 | g1 r1 b2 g2 | r2 b3 g3 r3
    dst[i] = 0xFF000000u | (w0 & 0xFFFFFFu);
    dst[i + 1] = 0xFF000000u | (w0 >> 24) | (w1 & 0xFFFFu) << 8;
    dst[i + 2] = 0xFF000000u | (w1 >> 16) | (w2 & 0xFFu) << 16;
    dst[i + 3] = 0xFF000000u | (w2 >> 8);
  }
  for (; i < n; ++i, src += 3) dst[i] = packBGR(src);
}

// One row of source pixels in b, g, r order with `stride` bytes per pixel, starting at bitmap
// column `firstColumn`.
struct SourceRow {
  const uint8_t* pixels = nullptr;
  int stride = 3;
  int firstColumn = 0;
  const uint8_t* at(int column) const { return pixels + int64_t(column - firstColumn) * stride; }
};

// Reads bitmap rows as b, g, r pixels: 24- and 32-bit rows in place, other formats converted
// (only the visible columns) into a buffer that is reused while the row repeats.
class SourceReader {
 public:
  SourceReader(const TIEBitmap& bitmap, int firstColumn, int lastColumn) : bitmap_(bitmap) {
    format_ = bitmap.PixelFormat();
    if (format_ == ie24RGB || format_ == ie32RGB) return;
    // 1-bit rows are converted from the byte holding the first column.
    convertFrom_ = format_ == ie1g ? firstColumn & ~7 : firstColumn;
    convertCount_ = lastColumn - convertFrom_ + 1;
    buffer_.resize(size_t(convertCount_));
    context_.palette = bitmap.PaletteBuffer();
  }

  SourceRow row(int y) {
    const uint8_t* line = bitmap_.Scanline(y);
    if (format_ == ie24RGB) return {line, 3, 0};
    if (format_ == ie32RGB) return {line, 4, 0};
    if (y != convertedRow_) {
      const int64_t byteOffset = int64_t(convertFrom_) * bitCountOf(format_) / 8;
      rowToRGB24(format_, line + byteOffset, buffer_.data(), convertCount_, context_);
      convertedRow_ = y;
    }
    return {reinterpret_cast<const uint8_t*>(buffer_.data()), 3, convertFrom_};
  }

 private:
  const TIEBitmap& bitmap_;
  TIEPixelFormat format_;
  int convertFrom_ = 0, convertCount_ = 0;
  int convertedRow_ = -1;
  std::vector<TRGB> buffer_;
  RowContext context_;
};

void drawSpan(const SourceRow& src, const int* columns, uint32_t* out, int n) {
  if (n <= 0) return;
  if (src.stride == 3 && columns[n - 1] - columns[0] == n - 1) {  // 1:1, contiguous
    convertRun24(src.at(columns[0]), out, n);
    return;
  }
  for (int i = 0; i < n; ++i) out[i] = packBGR(src.at(columns[i]));
}

void blendSpan(const SourceRow& src, const uint8_t* alpha, const int* columns, uint32_t* out, int n) {
  for (int i = 0; i < n; ++i) out[i] = blendPixel(packBGR(src.at(columns[i])), out[i], alpha[columns[i]]);
}

// Moves the pixels of the area so that new (x, y) shows old (x + dx, y + dy).
void shiftArea(const RenderTarget& target, const ClientRect& area, int dx, int dy) {
  const int width = area.right - area.left - std::abs(dx);
  const int dstX = area.left + std::max(-dx, 0), srcX = area.left + std::max(dx, 0);
  const int top = area.top + std::max(-dy, 0), bottom = area.bottom - std::max(dy, 0);
  auto copyRow = [&](int y) { std::memmove(target.row(y) + dstX, target.row(y + dy) + srcX, size_t(width) * 4); };
  if (dy > 0)
    for (int y = top; y < bottom; ++y) copyRow(y);
  else
    for (int y = bottom - 1; y >= top; --y) copyRow(y);
}

}  // namespace

bool isDrawable(const TIEBitmap& bitmap) {
  if (bitmap.IsEmpty() || (bitmap.Width() < 2 && bitmap.Height() < 2)) return false;
  const TIEBitmap* alpha = bitmap.AlphaChannelOpt();
  return !alpha || (alpha->Width() == bitmap.Width() && alpha->Height() == bitmap.Height());
}

void renderView(const TIEBitmap& bitmap, const ViewGeometry& geometry, const RenderOptions& options,
                const RenderTarget& target, ClientRect clip) {
  clip.left = std::max(clip.left, 0);
  clip.top = std::max(clip.top, 0);
  clip.right = std::min(clip.right, target.width);
  clip.bottom = std::min(clip.bottom, target.height);
  if (clip.empty()) return;

  const ViewBackground background(options.backgroundStyle, options.background);
  const std::vector<int>& columns = geometry.xAxis().screenTable();
  const std::vector<int>& rows = geometry.yAxis().screenTable();
  const int offX = geometry.offsetX(), offY = geometry.offsetY();
  // The image's part of the clip: [x0, x1) x [y0, y1).
  const int x0 = std::max(clip.left, offX), x1 = std::min<int>(clip.right, offX + int(columns.size()));
  const int y0 = std::max(clip.top, offY), y1 = std::min<int>(clip.bottom, offY + int(rows.size()));
  const bool drawImage = isDrawable(bitmap) && x0 < x1 && y0 < y1;
  const TIEBitmap* alphaPlane = options.enableAlpha ? bitmap.AlphaChannelOpt() : nullptr;

  if (!drawImage) {
    if (!options.drawBackground) return;
    for (int y = clip.top; y < clip.bottom; ++y) {
      background.fillRow(target.row(y), y, clip.left, clip.right);
    }
    return;
  }

  const int* spanColumns = columns.data() + (x0 - offX);
  const int n = x1 - x0;
  SourceReader reader(bitmap, spanColumns[0], spanColumns[n - 1]);
  // A row showing the same bitmap row as the one above is a copy of it, unless the alpha lets
  // a different part of the background through.
  const bool copyRows = !alphaPlane || (options.drawBackground && !background.isChessboard());
  int previousSource = -1, previousY = -1;
  const uint32_t* previousRow = nullptr;

  for (int y = clip.top; y < clip.bottom; ++y) {
    uint32_t* row = target.row(y);
    if (y < y0 || y >= y1) {
      if (options.drawBackground) background.fillRow(row, y, clip.left, clip.right);
      continue;
    }
    if (options.drawBackground) {
      if (alphaPlane) {
        background.fillRow(row, y, clip.left, clip.right);
      } else {
        background.fillRow(row, y, clip.left, x0);
        background.fillRow(row, y, x1, clip.right);
      }
    }
    const int sourceY = rows[size_t(y - offY)];
    const bool sameBand = (y / kChessboardSquare) == (previousY / kChessboardSquare);
    if (sourceY == previousSource && previousRow && (copyRows || (alphaPlane && options.drawBackground && sameBand))) {
      std::memcpy(row + x0, previousRow, size_t(n) * 4);
    } else {
      const SourceRow source = reader.row(sourceY);
      if (alphaPlane)
        blendSpan(source, alphaPlane->Scanline(sourceY), spanColumns, row + x0, n);
      else
        drawSpan(source, spanColumns, row + x0, n);
    }
    previousSource = sourceY;
    previousY = y;
    previousRow = row + x0;
  }
}

bool renderScrolled(const TIEBitmap& bitmap, const ViewGeometry& geometry, const RenderOptions& options,
                    const RenderTarget& target, int64_t dx, int64_t dy, std::vector<ClientRect>* painted) {
  const ClientRect area{geometry.offsetX(), geometry.offsetY(),
                        geometry.offsetX() + int(geometry.xAxis().screenTable().size()),
                        geometry.offsetY() + int(geometry.yAxis().screenTable().size())};
  const bool seeThrough = options.enableAlpha && bitmap.HasAlphaChannel() && options.backgroundStyle == iebsChessboard;
  if (seeThrough || area.empty() || std::abs(dx) >= area.right - area.left || std::abs(dy) >= area.bottom - area.top)
    return false;
  shiftArea(target, area, int(dx), int(dy));
  const int l = area.left, t = area.top, r = area.right, b = area.bottom;
  std::vector<ClientRect> strips;
  if (dx > 0) strips.push_back({r - int(dx), t, r, b});
  if (dx < 0) strips.push_back({l, t, l - int(dx), b});
  if (dy > 0) strips.push_back({l, b - int(dy), r, b});
  if (dy < 0) strips.push_back({l, t, r, t - int(dy)});
  for (const ClientRect& strip : strips) renderView(bitmap, geometry, options, target, strip);
  if (painted) *painted = std::move(strips);
  return true;
}

}  // namespace vm
