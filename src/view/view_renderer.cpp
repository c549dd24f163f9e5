#include "view/view_renderer.h"

#include <algorithm>
#include <cstring>

#include "image/row_convert.h"
#include "view/span_kernels.h"

namespace vm {
namespace {

inline uint32_t packBGR(const uint8_t* p) { return 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]; }

// Reads bitmap rows as b, g, r pixels: 24- and 32-bit rows in place, other formats converted
// (only the visible columns, plus one spare pixel) into a buffer reused while the row repeats.
class SourceReader {
 public:
  SourceReader(const TIEBitmap& bitmap, int firstColumn, int lastColumn) : bitmap_(bitmap) {
    format_ = bitmap.PixelFormat();
    if (format_ == ie24RGB || format_ == ie32RGB) {
      stride_ = format_ == ie24RGB ? 3 : 4;
      readable_ = bitmap.RowLen();
      return;
    }
    // 1-bit rows are converted from the byte holding the first column.
    convertFrom_ = format_ == ie1g ? firstColumn & ~7 : firstColumn;
    convertCount_ = lastColumn - convertFrom_ + 1;
    buffer_.resize(size_t(convertCount_) + 1);
    readable_ = int64_t(buffer_.size()) * 3;
    context_.palette = bitmap.PaletteBuffer();
  }

  int stride() const { return stride_; }
  int firstColumn() const { return convertFrom_; }
  // Bytes that may be read from a row's start (so a 4-byte read of a 3-byte pixel is safe
  // where its offset plus 4 stays within them).
  int64_t readable() const { return readable_; }

  const uint8_t* row(int y) {
    const uint8_t* line = bitmap_.Scanline(y);
    if (format_ == ie24RGB || format_ == ie32RGB) return line;
    if (y != convertedRow_) {
      const int64_t byteOffset = int64_t(convertFrom_) * bitCountOf(format_) / 8;
      rowToRGB24(format_, line + byteOffset, buffer_.data(), convertCount_, context_);
      convertedRow_ = y;
    }
    return reinterpret_cast<const uint8_t*>(buffer_.data());
  }

 private:
  const TIEBitmap& bitmap_;
  TIEPixelFormat format_;
  int stride_ = 3;
  int convertFrom_ = 0, convertCount_ = 0;
  int convertedRow_ = -1;
  int64_t readable_ = 0;
  std::vector<TRGB> buffer_;
  RowContext context_;
};

// How one span of target pixels reads its source row: the byte offset of each pixel, and how
// many leading pixels may be read as 4 bytes at once.
struct SpanPlan {
  std::vector<int64_t> offsets;
  int wide = 0;
  bool contiguous = false;  // 1:1 columns
  int stride = 3;

  SpanPlan(const int* columns, int n, const SourceReader& reader) : offsets(size_t(n)), stride(reader.stride()) {
    for (int i = 0; i < n; ++i) offsets[size_t(i)] = int64_t(columns[i] - reader.firstColumn()) * stride;
    wide = n;
    while (wide > 0 && offsets[size_t(wide - 1)] + 4 > reader.readable()) --wide;
    contiguous = n > 0 && columns[n - 1] - columns[0] == n - 1;
  }

  void draw(const uint8_t* row, uint32_t* out) const {
    const int n = int(offsets.size());
    if (contiguous && stride == 3) {
      convertRun24To32(row + offsets[0], out, size_t(n));
      return;
    }
    int i = 0;
    for (; i < wide; ++i) {
      uint32_t v;
      std::memcpy(&v, row + offsets[size_t(i)], 4);
      out[i] = v | 0xFF000000u;
    }
    for (; i < n; ++i) out[i] = packBGR(row + offsets[size_t(i)]);
  }

  // The same, with each pixel's alpha value from the alpha row (columns as the plan's).
  void drawWithAlpha(const uint8_t* row, const uint8_t* alphaRow, const int* columns, uint32_t* out,
                     uint8_t* alphas) const {
    const int n = int(offsets.size());
    int i = 0;
    for (; i < wide; ++i) {
      uint32_t v;
      std::memcpy(&v, row + offsets[size_t(i)], 4);
      out[i] = v | 0xFF000000u;
      alphas[i] = alphaRow[columns[i]];
    }
    for (; i < n; ++i) {
      out[i] = packBGR(row + offsets[size_t(i)]);
      alphas[i] = alphaRow[columns[i]];
    }
  }
};

// Moves the pixels of the area so that new (x, y) shows old (x + dx, y + dy).
void shiftArea(const RenderTarget& target, const ClientRect& area, int dx, int dy) {
  if (dx == 0 && dy == 0) return;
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

const TIEBitmap* alphaPlaneOf(const TIEBitmap& bitmap, const RenderOptions& options) {
  if (!options.enableAlpha) return nullptr;
  const TIEBitmap* plane = (options.alphaSource ? *options.alphaSource : bitmap).AlphaChannelOpt();
  // A borrowed plane of another size is not read at all.
  return plane && plane->Width() == bitmap.Width() && plane->Height() == bitmap.Height() ? plane : nullptr;
}

namespace {

// Paints client columns clip.left .. clip.right - 1, stored at column x + shift of their rows.
void renderPart(const TIEBitmap& bitmap, const ViewGeometry& geometry, const RenderOptions& options,
                const RenderTarget& target, ClientRect clip, int shift) {
  const ViewBackground background(options.backgroundStyle, options.background, clip.right);
  const std::vector<int>& columns = geometry.xAxis().screenTable();
  const std::vector<int>& rows = geometry.yAxis().screenTable();
  const int offX = geometry.offsetX(), offY = geometry.offsetY();
  // The image's part of the clip: [x0, x1) x [y0, y1).
  const int x0 = std::max(clip.left, offX), x1 = std::min<int>(clip.right, offX + int(columns.size()));
  const int y0 = std::max(clip.top, offY), y1 = std::min<int>(clip.bottom, offY + int(rows.size()));
  const bool drawImage = isDrawable(bitmap) && x0 < x1 && y0 < y1;
  const TIEBitmap* alphaPlane = alphaPlaneOf(bitmap, options);

  if (!drawImage) {
    if (!options.drawBackground) return;
    for (int y = clip.top; y < clip.bottom; ++y)
      background.fillSpan(target.row(y) + (clip.left + shift), y, clip.left, clip.right);
    return;
  }

  const int* spanColumns = columns.data() + (x0 - offX);
  const int n = x1 - x0;
  SourceReader reader(bitmap, spanColumns[0], spanColumns[n - 1]);
  const SpanPlan plan(spanColumns, n, reader);
  // 24-bit rows at 1:1 blend straight from the bitmap; others gather the span's pixels and
  // alpha values first, as do rows whose pixels are converted for the display before blending.
  const bool blendFromRow = plan.contiguous && plan.stride == 3 && !options.transform;
  std::vector<uint32_t> image;
  std::vector<uint8_t> alphas;
  if (alphaPlane && !blendFromRow) {
    image.resize(size_t(n));
    alphas.resize(size_t(n));
  }
  // A row showing the same bitmap row as the one above is a copy of it, unless the alpha lets
  // a different part of the background through.
  const bool copyRows = !alphaPlane || (options.drawBackground && !background.isChessboard());
  int previousSource = -1, previousY = -1;
  const uint32_t* previousRow = nullptr;

  for (int y = clip.top; y < clip.bottom; ++y) {
    uint32_t* stored = target.row(y);
    uint32_t* span = stored + (x0 + shift);  // the image's pixels of this row
    if (y < y0 || y >= y1) {
      if (options.drawBackground) background.fillSpan(stored + (clip.left + shift), y, clip.left, clip.right);
      continue;
    }
    if (options.drawBackground) {
      background.fillSpan(stored + (clip.left + shift), y, clip.left, x0);
      background.fillSpan(stored + (x1 + shift), y, x1, clip.right);
    }
    const int sourceY = rows[size_t(y - offY)];
    const bool sameBand = (y / kChessboardSquare) == (previousY / kChessboardSquare);
    if (sourceY == previousSource && previousRow && (copyRows || (alphaPlane && options.drawBackground && sameBand))) {
      std::memcpy(span, previousRow, size_t(n) * 4);
    } else {
      const uint8_t* source = reader.row(sourceY);
      if (alphaPlane) {
        // Blended over the background, or over what the target holds without one.
        const uint32_t* under = options.drawBackground ? background.rowFor(y) + x0 : span;
        const uint8_t* alpha = alphaPlane->Scanline(sourceY);
        if (blendFromRow) {
          blendRun24(source + plan.offsets[0], alpha + spanColumns[0], under, span, size_t(n));
        } else {
          plan.drawWithAlpha(source, alpha, spanColumns, image.data(), alphas.data());
          if (options.transform) options.transform->Apply(image.data(), size_t(n));
          blendOver(image.data(), alphas.data(), under, span, size_t(n));
        }
      } else {
        plan.draw(source, span);
        if (options.transform) options.transform->Apply(span, size_t(n));
      }
    }
    previousSource = sourceY;
    previousY = y;
    previousRow = span;
  }
}

}  // namespace

void renderView(const TIEBitmap& bitmap, const ViewGeometry& geometry, const RenderOptions& options,
                const RenderTarget& target, ClientRect clip) {
  clip.left = std::max(clip.left, 0);
  clip.top = std::max(clip.top, 0);
  clip.right = std::min(clip.right, target.width);
  clip.bottom = std::min(clip.bottom, target.height);
  if (clip.empty()) return;
  // Client columns from 0 to `wrap` are stored from colOrigin on; the rest from column 0.
  const int wrap = target.width - target.colOrigin;
  if (clip.left < wrap)
    renderPart(bitmap, geometry, options, target, {clip.left, clip.top, std::min(clip.right, wrap), clip.bottom},
               target.colOrigin);
  if (clip.right > wrap)
    renderPart(bitmap, geometry, options, target, {std::max(clip.left, wrap), clip.top, clip.right, clip.bottom}, -wrap);
}

bool renderScrolled(const TIEBitmap& bitmap, const ViewGeometry& geometry, const RenderOptions& options,
                    RenderTarget& target, int64_t dx, int64_t dy, std::vector<ClientRect>* painted) {
  const ClientRect area{geometry.offsetX(), geometry.offsetY(),
                        geometry.offsetX() + int(geometry.xAxis().screenTable().size()),
                        geometry.offsetY() + int(geometry.yAxis().screenTable().size())};
  const bool seeThrough = alphaPlaneOf(bitmap, options) && options.backgroundStyle == iebsChessboard;
  if (seeThrough || area.empty() || std::abs(dx) >= area.right - area.left || std::abs(dy) >= area.bottom - area.top)
    return false;
  const int l = area.left, t = area.top, r = area.right, b = area.bottom;
  if (l == 0 && t == 0 && r == target.width && b == target.height) {
    // No background shows: the pixels that stay keep their place in storage.
    target.rowOrigin = int(((int64_t(target.rowOrigin) + dy) % target.height + target.height) % target.height);
    target.colOrigin = int(((int64_t(target.colOrigin) + dx) % target.width + target.width) % target.width);
  } else {
    if (target.rowOrigin != 0 || target.colOrigin != 0) return false;
    shiftArea(target, area, int(dx), int(dy));
  }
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
