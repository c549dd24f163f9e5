// Encodes a TIEBitmap as a JPEG file.
//
// Rows go to the library in the bitmap's own b, g, r order (or grey, or CMYK complements,
// when the bitmap already holds them) without a copy of the image: a row in another format,
// or with an alpha plane (merged onto white), is converted into one scratch row.
#include <algorithm>
#include <vector>

#include "image/color_space.h"
#include "image/row_convert.h"
#include "io/codecs/jpeg/jpeg_format.h"
#include "io/codecs/jpeg/jpeg_markers.h"
#include "io/codecs/jpeg/jpeg_stream_io.h"

namespace vm {
namespace {

class Compressor {
 public:
  explicit Compressor(TIEStream& stream) : destination_(stream) {}
  ~Compressor() {
    if (created_) jpeg_destroy_compress(&cinfo);
  }
  bool create() {
    created_ = vm_jpeg_create_compress(&cinfo, &err) == 0;
    if (created_) destination_.attach(&cinfo);
    return created_;
  }
  std::string why() const { return err.message[0] ? std::string(err.message) : "cannot encode the JPEG image"; }
  bool writeFailed() const { return destination_.failed(); }

  jpeg_compress_struct cinfo{};
  VmJpegErrorManager err{};

 private:
  JpegDestination destination_;
  bool created_ = false;
};

J_COLOR_SPACE fileColorSpaceOf(TIOJPEGColorspace space) {
  switch (space) {
    case ioJPEG_RGB: return JCS_RGB;
    case ioJPEG_GRAYLEV: return JCS_GRAYSCALE;
    case ioJPEG_CMYK: return JCS_CMYK;
    case ioJPEG_YCbCrK: return JCS_YCCK;
    default: return JCS_YCbCr;
  }
}

UINT16 densityOf(int dpi, int fallback) { return UINT16(std::clamp(dpi > 0 ? dpi : fallback, 1, 65535)); }

// Hands out the bitmap's rows in the layout the library was set up for.
class RowFeeder {
 public:
  RowFeeder(const TIEBitmap& bitmap, J_COLOR_SPACE input) : bitmap_(bitmap), input_(input) {
    ctx_.palette = bitmap.PaletteBuffer();
    const TIEPixelFormat format = bitmap.PixelFormat();
    direct_ = !bitmap.HasAlphaChannel() && ((input == JCS_EXT_BGR && format == ie24RGB) ||
                                            (input == JCS_GRAYSCALE && format == ie8g) ||
                                            (input == JCS_CMYK && format == ieCMYK));
    if (!direct_) {
      rgb_.resize(size_t(bitmap.Width()));
      cmyk_.resize(input == JCS_CMYK ? size_t(bitmap.Width()) : 0);
    }
  }

  JSAMPROW row(int y) {
    uint8_t* stored = bitmap_.Scanline(y);
    if (direct_) return stored;
    const int width = bitmap_.Width();
    rowToRGB24(bitmap_.PixelFormat(), stored, rgb_.data(), width, ctx_);
    if (const TIEBitmap* alpha = bitmap_.AlphaChannelOpt()) mergeOntoWhite(alpha->Scanline(y), width);
    if (input_ != JCS_CMYK) return reinterpret_cast<JSAMPROW>(rgb_.data());
    rgbRowToCMYK(rgb_.data(), cmyk_.data(), width);
    return reinterpret_cast<JSAMPROW>(cmyk_.data());
  }

 private:
  void mergeOntoWhite(const uint8_t* alpha, int width) {
    auto over = [](int c, int a) { return uint8_t((c * a + 255 * (255 - a)) / 255); };
    for (int x = 0; x < width; ++x) {
      TRGB& p = rgb_[size_t(x)];
      p = TRGB{over(p.b, alpha[x]), over(p.g, alpha[x]), over(p.r, alpha[x])};
    }
  }

  const TIEBitmap& bitmap_;
  J_COLOR_SPACE input_;
  RowContext ctx_;
  bool direct_ = false;
  std::vector<TRGB> rgb_;
  std::vector<TCMYK> cmyk_;
};

VmJpegWriteSettings settingsFor(const TIEBitmap& bitmap, const TIOParams& params) {
  VmJpegWriteSettings s{};
  s.file_color_space = fileColorSpaceOf(params.JPEG_ColorSpace);
  const bool cmyk = s.file_color_space == JCS_CMYK || s.file_color_space == JCS_YCCK;
  const bool greyRows = s.file_color_space == JCS_GRAYSCALE && bitmap.PixelFormat() == ie8g && !bitmap.HasAlphaChannel();
  s.in_color_space = cmyk ? JCS_CMYK : greyRows ? JCS_GRAYSCALE : JCS_EXT_BGR;
  s.input_components = cmyk ? 4 : greyRows ? 1 : 3;
  s.quality = std::clamp(params.JPEG_Quality, 1, 100);
  s.dct_method = params.JPEG_DCTMethod == ioJPEG_IFAST ? JDCT_IFAST : params.JPEG_DCTMethod == ioJPEG_FLOAT ? JDCT_FLOAT : JDCT_ISLOW;
  s.optimize_coding = params.JPEG_OptimalHuffman;
  s.smoothing_factor = std::clamp(params.JPEG_Smooth, 0, 100);
  s.luma_h_samp = params.JPEG_CromaSubsampling == ioJPEG_NONE ? 1 : 2;
  s.luma_v_samp = params.JPEG_CromaSubsampling == ioJPEG_HIGH ? 2 : 1;
  s.progressive = params.JPEG_Progressive;
  const auto& global = IEGlobalSettings();
  s.x_density = densityOf(params.DpiX(), global.DefaultDPIX);
  s.y_density = densityOf(params.DpiY(), global.DefaultDPIY);
  return s;
}

// The profile goes out as APP2 chunks in place of the file's own APP2 markers, unless it has
// already been applied to the pixels; none at all when it is too large for a JPEG file or its
// colour space does not have the file's channels (a CMYK profile of a file read as RGB). Then
// every marker but APP14 (the library writes its own).
bool writeMarkers(Compressor& c, TIOParams& params) {
  TIEMarkerList& markers = params.JPEG_MarkerList;
  const TIEICC& profile = params.InputICCProfile;
  if (profile.IsValid() && !profile.IsApplied()) {
    markers.DeleteMarkerInstances(kMarkerApp2);
    if (profile.FitsOutput(c.cinfo.input_components)) addIccChunks(markers, profile.Raw());
  }
  markers.Sort();
  for (int i = 0; i < markers.GetCount(); ++i) {
    if (markers.GetMarkerType(i) == kMarkerApp14) continue;
    const auto data = markers.GetMarkerData(i);
    if (vm_jpeg_write_marker(&c.cinfo, markers.GetMarkerType(i), data.data(), unsigned(data.size())) != 0) return false;
  }
  return true;
}

}  // namespace

bool JPEGWritesPixelFormat(TIEPixelFormat format, bool) { return format != ienull; }

void JPEGWriteStream(TIEStream& Stream, const TIEBitmap& Bitmap, TIOParams& IOParams, TProgressRec& Progress) {
  if (Bitmap.Width() == 0 || Bitmap.Height() == 0) return Progress.fail("no image to write");
  Compressor c(Stream);
  if (!c.create()) return Progress.fail(c.why());
  const VmJpegWriteSettings settings = settingsFor(Bitmap, IOParams);
  c.cinfo.image_width = JDIMENSION(Bitmap.Width());
  c.cinfo.image_height = JDIMENSION(Bitmap.Height());
  if (vm_jpeg_setup_compress(&c.cinfo, &settings) != 0 || vm_jpeg_start_compress(&c.cinfo) != 0 ||
      !writeMarkers(c, IOParams))
    return Progress.fail(c.why());

  RowFeeder feeder(Bitmap, settings.in_color_space);
  const int height = Bitmap.Height();
  int lastPercent = -1;
  for (int y = 0; y < height; ++y) {
    JSAMPROW row = feeder.row(y);
    if (vm_jpeg_write_scanlines(&c.cinfo, &row, 1) != 0) return Progress.fail(c.why());
    const int percent = int((y + 1) * (100.0 / height));
    if (percent != lastPercent) Progress.report(lastPercent = percent);
    if (Progress.aborted()) return;
  }
  if (vm_jpeg_finish_compress(&c.cinfo) != 0) return Progress.fail(c.why());
  if (c.writeFailed()) Progress.fail("cannot write the JPEG data");
}

}  // namespace vm
