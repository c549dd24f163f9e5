// Decodes a JPEG image into a TIEBitmap.
//
// The library writes rows straight into the bitmap in its b, g, r order (grey and RGB files
// alike); only CMYK files that are not kept as ieCMYK pass through a scratch row for the
// conversion to colour. The image size is checked against the pixel budget before the
// library allocates anything for it.
#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "image/checked_size.h"
#include "image/color_space.h"
#include "io/codecs/jpeg/jpeg_format.h"
#include "io/codecs/jpeg/jpeg_markers.h"
#include "io/codecs/jpeg/jpeg_stream_io.h"
#include "proc/bitmap_geometry.h"

namespace vm {
namespace {

constexpr int kStartSearch = 150;  // the start of image may follow this much junk
constexpr int kRowsPerCall = 16;

// Finds the bytes FF D8 FF at one of the first 150 positions and leaves the stream there.
bool seekStartOfImage(TIEStream& stream) {
  const int64_t start = stream.Position();
  uint8_t head[kStartSearch + 2];
  const size_t got = stream.Read(head, sizeof head);
  for (size_t i = 0; i + 2 < got; ++i) {
    if (head[i] == 0xFF && head[i + 1] == 0xD8 && head[i + 2] == 0xFF) return stream.Seek(start + int64_t(i));
  }
  return false;
}

// The decompressor and what it reads from; destroyed on every path.
class Decompressor {
 public:
  explicit Decompressor(TIEStream& stream) : source_(stream) {}
  ~Decompressor() {
    if (created_) jpeg_destroy_decompress(&cinfo);
  }
  bool create() {
    created_ = vm_jpeg_create_decompress(&cinfo, &err) == 0;
    if (created_) source_.attach(&cinfo);
    return created_;
  }
  std::string why() const { return err.message[0] ? std::string(err.message) : "damaged JPEG data"; }
  bool sourceWasEmpty() const { return source_.emptyAtStart(); }

  jpeg_decompress_struct cinfo{};
  VmJpegErrorManager err{};

 private:
  JpegSource source_;
  bool created_ = false;
};

// Reads the abbreviated tables stream (JPEG-in-TIFF) into the decompressor.
bool readTables(Decompressor& d, TIEStream& tables) {
  JpegSource source(tables);
  jpeg_source_mgr* imageSource = d.cinfo.src;
  source.attach(&d.cinfo);
  int result = 0;
  const bool ok = vm_jpeg_read_header(&d.cinfo, 0, &result) == 0;
  d.cinfo.src = imageSource;
  return ok;
}

TIOJPEGColorspace colorSpaceOf(J_COLOR_SPACE space) {
  switch (space) {
    case JCS_GRAYSCALE: return ioJPEG_GRAYLEV;
    case JCS_RGB: return ioJPEG_RGB;
    case JCS_CMYK: return ioJPEG_CMYK;
    case JCS_YCCK: return ioJPEG_YCbCrK;
    default: return ioJPEG_YCbCr;
  }
}

J_DCT_METHOD dctMethodOf(TIOJPEGDctMethod method) {
  switch (method) {
    case ioJPEG_IFAST: return JDCT_IFAST;
    case ioJPEG_FLOAT: return JDCT_FLOAT;
    default: return JDCT_ISLOW;
  }
}

// The reduction 1, 2, 4 or 8 for the scale option; the automatic choice takes the largest
// that still gives at least the requested size.
int reductionOf(const TIOParams& params, int width, int height) {
  switch (params.JPEG_Scale) {
    case ioJPEG_HALF: return 2;
    case ioJPEG_QUARTER: return 4;
    case ioJPEG_EIGHTH: return 8;
    case ioJPEG_AUTOCALC:
      if (params.Width > 0 && params.Height > 0)
        for (int s : {8, 4, 2})
          if (width / s >= params.Width && height / s >= params.Height) return s;
      return 1;
    default: return 1;
  }
}

// Resolution from the JFIF marker: dots per inch, or per centimetre (unit 2); without the
// marker the library reports 1 x 1, which the engine's load turns into its default.
void readDensity(const jpeg_decompress_struct& cinfo, TIOParams& params) {
  if (cinfo.density_unit == 2) {
    params.SetDpiX(int(cinfo.X_density * 2.54));
    params.SetDpiY(int(cinfo.Y_density * 2.54));
  } else {
    params.SetDpiX(cinfo.X_density);
    params.SetDpiY(cinfo.Y_density);
  }
}

// Every saved marker in file order, but the JFIF APP0 that the writer makes again.
void collectMarkers(const jpeg_decompress_struct& cinfo, TIEMarkerList& markers) {
  markers.Clear();
  bool jfifSkipped = false;
  for (jpeg_saved_marker_ptr m = cinfo.marker_list; m; m = m->next) {
    const bool jfif = m->marker == JPEG_APP0 && m->data_length >= 5 && std::memcmp(m->data, "JFIF", 5) == 0;
    if (jfif && !jfifSkipped) {
      jfifSkipped = true;
      continue;
    }
    markers.AddMarker(uint8_t(m->marker), m->data, int(m->data_length));
  }
}

class RowDecoder {
 public:
  RowDecoder(Decompressor& d, TIEBitmap& bitmap, TProgressRec& progress, const TJpegReadOptions& options)
      : d_(d), bitmap_(bitmap), progress_(progress), options_(options) {}

  // Decodes up to `target` rows; false after a library error.
  bool run(int target) {
    const int width = int(d_.cinfo.output_width), height = int(d_.cinfo.output_height);
    const bool viaCmykScratch = d_.cinfo.out_color_space == JCS_CMYK && bitmap_.PixelFormat() != ieCMYK;
    if (viaCmykScratch) scratch_.resize(size_t(width) * 4 * kRowsPerCall);
    JSAMPROW rows[kRowsPerCall];
    int lastPercent = -1;
    while (done_ < target && !progress_.aborted()) {
      const int batch = std::min(kRowsPerCall, target - done_);
      for (int i = 0; i < batch; ++i)
        rows[i] = viaCmykScratch ? &scratch_[size_t(i) * width * 4] : bitmap_.Scanline(done_ + i);
      JDIMENSION got = 0;
      if (vm_jpeg_read_scanlines(&d_.cinfo, rows, JDIMENSION(batch), &got) != 0) return false;
      if (got == 0) break;
      for (int i = 0; i < int(got); ++i) finishRow(rows[i], done_ + i, width, viaCmykScratch);
      done_ += int(got);
      const int percent = int(done_ * (100.0 / height));
      if (percent != lastPercent) progress_.report(lastPercent = percent);
    }
    return true;
  }
  int done() const { return done_; }

 private:
  void finishRow(JSAMPROW row, int y, int width, bool viaCmykScratch) {
    const bool cmyk = d_.cinfo.out_color_space == JCS_CMYK;
    if (cmyk && options_.InvertCMYK)
      for (int i = 0; i < width * 4; ++i) row[i] = JSAMPLE(255 - row[i]);
    if (viaCmykScratch)
      cmykRowToRGB(reinterpret_cast<const TCMYK*>(row), reinterpret_cast<TRGB*>(bitmap_.Scanline(y)), width);
  }

  Decompressor& d_;
  TIEBitmap& bitmap_;
  TProgressRec& progress_;
  const TJpegReadOptions& options_;
  std::vector<JSAMPLE> scratch_;
  int done_ = 0;
};

}  // namespace

int JPEGReadStream(TIEStream& Stream, TIEBitmap& Bitmap, TIOParams& IOParams, TProgressRec& Progress,
                   const TJpegReadOptions& Options) {
  IOParams.JPEG_WarningTot = IOParams.JPEG_WarningCode = 0;
  if (!seekStartOfImage(Stream)) {
    Progress.fail("no JPEG start of image within the first 150 bytes");
    return 0;
  }
  Decompressor d(Stream);
  if (!d.create()) {
    Progress.fail(d.why());
    return 0;
  }
  auto keepWarnings = [&] {
    IOParams.JPEG_WarningTot = d.err.warnings;
    IOParams.JPEG_WarningCode = d.err.last_code;
  };
  if (Options.Tables && Options.Tables != &Stream && !Options.HeaderOnly && !readTables(d, *Options.Tables)) {
    keepWarnings();
    Progress.fail(d.why());
    return 0;
  }
  int headerResult = 0;
  const bool headerRead = vm_jpeg_read_header(&d.cinfo, 1, &headerResult) == 0;
  keepWarnings();
  if (!headerRead || d.sourceWasEmpty()) {
    Progress.fail(d.sourceWasEmpty() ? "empty JPEG stream" : d.why());
    return 0;
  }
  jpeg_decompress_struct& cinfo = d.cinfo;

  readDensity(cinfo, IOParams);
  const bool noJfifResolution = IOParams.DpiX() == 1 && IOParams.DpiY() == 1;
  collectMarkers(cinfo, IOParams.JPEG_MarkerList);
  if (auto profile = joinIccChunks(IOParams.JPEG_MarkerList)) IOParams.InputICCProfile.LoadFromBuffer(*profile);
  if (Options.ReadMetadata && IOParams.GetMetaData) {
    readMarkerMetadata(IOParams);
    // EXIF resolutions are in inches by now; the file chooses them, so only those an int holds
    // are taken.
    const auto fitsInt = [](double dpi) { return dpi >= 0 && dpi <= double(std::numeric_limits<int>::max()); };
    if (IOParams.EXIF_HasEXIFData && noJfifResolution && fitsInt(IOParams.EXIF_XResolution) &&
        fitsInt(IOParams.EXIF_YResolution)) {
      IOParams.SetDpiX(int(IOParams.EXIF_XResolution));
      IOParams.SetDpiY(int(IOParams.EXIF_YResolution));
    }
  }

  const int fullWidth = int(cinfo.image_width), fullHeight = int(cinfo.image_height);
  IOParams.SetImageCount(1);
  IOParams.BitsPerSample = 8;
  IOParams.SamplesPerPixel = cinfo.num_components;
  IOParams.JPEG_ColorSpace = colorSpaceOf(cinfo.jpeg_color_space);
  IOParams.ColorMap.clear();
  int multipleScans = 0;
  vm_jpeg_has_multiple_scans(&cinfo, &multipleScans);
  IOParams.JPEG_Progressive = multipleScans != 0;
  IOParams.OriginalWidth = fullWidth;
  IOParams.OriginalHeight = fullHeight;

  TIEPixelFormat format = ie24RGB;
  switch (cinfo.jpeg_color_space) {
    case JCS_GRAYSCALE:
      cinfo.out_color_space = Options.NativePixelFormat ? JCS_GRAYSCALE : JCS_EXT_BGR;
      format = Options.NativePixelFormat ? ie8g : ie24RGB;
      break;
    case JCS_RGB:
    case JCS_YCbCr:
      if (Options.KeepYCbCr) cinfo.jpeg_color_space = JCS_RGB;
      cinfo.out_color_space = JCS_EXT_BGR;
      break;
    case JCS_CMYK:
    case JCS_YCCK:
      cinfo.out_color_space = JCS_CMYK;
      format = Options.NativePixelFormat ? ieCMYK : ie24RGB;
      break;
    default:
      Progress.fail("unsupported JPEG colour space (" + std::to_string(cinfo.num_components) + " components)");
      return 0;
  }
  cinfo.dct_method = dctMethodOf(IOParams.JPEG_DCTMethod);
  const int reduction = reductionOf(IOParams, fullWidth, fullHeight);
  cinfo.scale_num = 1;
  cinfo.scale_denom = unsigned(reduction);
  IOParams.JPEG_Scale_Used = reduction;

  if (Options.HeaderOnly) {
    IOParams.Width = fullWidth;
    IOParams.Height = fullHeight;
    return 0;
  }
  // The library sizes its buffers (the whole image's coefficients for a progressive file)
  // from the full size, whatever the reduction.
  if (!withinPixelBudget(fullWidth, fullHeight)) {
    Progress.failOverLimit(fullWidth, fullHeight);
    return 0;
  }
  if (vm_jpeg_start_decompress(&cinfo) != 0) {
    keepWarnings();
    Progress.fail(d.why());
    return 0;
  }
  const int width = int(cinfo.output_width), height = int(cinfo.output_height);
  IOParams.Width = width;
  IOParams.Height = height;
  if (!Bitmap.Allocate(width, height, format)) {
    Progress.failOverLimit(width, height);
    return 0;
  }
  Bitmap.ColorProfile() = IOParams.InputICCProfile;  // none clears an earlier file's

  const int target = Options.MaxRows < 0 ? height : std::min(Options.MaxRows, height);
  RowDecoder rows(d, Bitmap, Progress, Options);
  const bool decoded = rows.run(target);
  keepWarnings();
  if (!decoded) {
    // Rows the library never delivered hold nothing of the file.
    for (int y = rows.done(); y < height; ++y) std::memset(Bitmap.Scanline(y), 0, size_t(Bitmap.RowLen()));
    Progress.fail(d.why());
    return rows.done();
  }
  if (rows.done() < target) {
    if (Progress.aborted()) return rows.done();  // stopped by the caller
    Progress.fail("the JPEG data ended early");
    return rows.done();
  }
  if (rows.done() < height) {
    jpeg_abort_decompress(&cinfo);  // fewer rows were asked for
  } else if (vm_jpeg_finish_decompress(&cinfo) != 0) {
    keepWarnings();
    Progress.fail(d.why());
    return rows.done();
  }
  keepWarnings();
  const bool upright = IOParams.JPEG_EnableAdjustOrientation || IOParams.EnableAdjustOrientation;
  if (upright && IOParams.EXIF_HasEXIFData && IOParams.EXIF_Orientation != 1) {
    if (!ApplyOrientation(Bitmap, IOParams.EXIF_Orientation)) {
      Progress.fail("not enough memory to turn the image upright");
      return rows.done();
    }
    IOParams.EXIF_Orientation = 1;
    IOParams.Width = Bitmap.Width();
    IOParams.Height = Bitmap.Height();
  }
  return rows.done();
}

}  // namespace vm
