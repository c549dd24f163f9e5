// Reads camera raw files with LibRaw, through the engine's stream. The file is identified first (sizes checked
// against the pixel budget before anything is unpacked); then either the embedded preview is
// unpacked (a JPEG, decoded by the engine's JPEG reader) or the sensor data are
// unpacked and developed (demosaicked, white-balanced, converted to sRGB) into 8-bit RGB, or
// 16-bit for NativePixelFormat. LibRaw reports its stages, and an abort stops it between them.
#include <libraw/libraw.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <string>

#include "image/checked_size.h"
#include "image/global_settings.h"
#include "io/codecs/common/embedded_metadata.h"
#include "io/codecs/common/library_ptr.h"
#include "io/codecs/common/sample_rows.h"
#include "io/codecs/jpeg/jpeg_format.h"
#include "io/codecs/raw/raw_datastream.h"
#include "io/codecs/raw/raw_format.h"

namespace vm {
namespace {

// LibRaw's stages are bits in the order it runs them; each is a step of the percentage.
int reportStage(void* data, LibRaw_progress stage, int, int) {
  auto* progress = static_cast<TProgressRec*>(data);
  progress->report(std::min(99, 5 * std::countr_zero(unsigned(stage) | 1u << 20)));
  return progress->aborted() ? 1 : 0;
}

// LibRaw reads on past damaged or missing data (giving black); it only tells this callback.
void recordDataError(void* data, const char*, const int) { *static_cast<bool*>(data) = true; }

// LibRaw's flip (0, 3: half turn, 5: quarter turn anti-clockwise, 6: clockwise) as an EXIF
// orientation.
int orientationOfFlip(int flip) {
  switch (flip) {
    case 3: return 3;
    case 5: return 8;
    case 6: return 6;
    default: return 1;
  }
}

std::string trimmed(std::string text) {
  const size_t end = text.find_last_not_of(' ');
  text.resize(end == std::string::npos ? 0 : end + 1);
  return text;
}

// LibRaw 0.20 sizes the buffers of some uncompressed thumbnail kinds from the file's fields in
// one place and reads by other fields in another, writing past the buffer for hostile files
// (found by the fuzz target). Only JPEG previews, which it reads into a buffer of the very
// length it reads, and whose place lies within the file, are unpacked; a file with another
// kind of preview is developed instead.
class CheckedLibRaw : public LibRaw {
 public:
  CheckedLibRaw() : LibRaw(LIBRAW_OPTIONS_NONE) {}
  bool hasSafePreview() { return write_thumb == &CheckedLibRaw::jpeg_thumb && thumbOK() != 0; }
};

class RawReader {
 public:
  RawReader(TIEStream& stream, TIEBitmap& bitmap, TIOParams& params, TProgressRec& progress)
      : input_(stream), bitmap_(bitmap), params_(params), progress_(progress), raw_(std::make_unique<CheckedLibRaw>()) {}

  void read(bool preview) {
    raw_->set_progress_handler(reportStage, &progress_);
    raw_->set_dataerror_handler(recordDataError, &dataError_);
    if (!ok(raw_->open_datastream(&input_), "not a camera raw file, or a damaged one")) return;
    const libraw_image_sizes_t& sizes = raw_->imgdata.sizes;
    if (params_.ImageIndex() != 0) return progress_.fail("a camera raw file has one image");
    if (!withinPixelBudget(sizes.raw_width, sizes.raw_height) || !withinPixelBudget(sizes.width, sizes.height))
      return progress_.failOverLimit(sizes.raw_width, sizes.raw_height);
    describe();
    if (preview) return;
    if (params_.RAW_GetEmbeddedJpeg && readPreview()) return;
    if (progress_.aborted()) return;
    develop();
  }

 private:
  bool ok(int code, const char* what) {
    if (code == LIBRAW_SUCCESS) return true;
    if (!progress_.aborted()) progress_.fail(std::string(what) + " (" + libraw_strerror(code) + ")");
    return false;
  }

  void describe() {
    const libraw_image_sizes_t& sizes = raw_->imgdata.sizes;
    const bool turned = sizes.flip & 4;
    params_.Width = params_.OriginalWidth = turned ? sizes.height : sizes.width;
    params_.Height = params_.OriginalHeight = turned ? sizes.width : sizes.height;
    params_.BitsPerSample = 16;
    params_.SamplesPerPixel = 3;
    params_.SetImageCount(1);
    params_.SetDpiX(IEGlobalSettings().DefaultDPIX);
    params_.SetDpiY(IEGlobalSettings().DefaultDPIY);
    params_.ColorMap.clear();
    params_.RAW_Camera = trimmed(std::string(raw_->imgdata.idata.make) + " " + raw_->imgdata.idata.model);
    params_.RAW_IsPreview = false;
    params_.InputICCProfile.Clear();
  }

  // The camera's JPEG preview, turned as the camera was held; false when there is none the
  // engine reads (then the file is developed).
  bool readPreview() {
    if (!raw_->hasSafePreview() || raw_->unpack_thumb() != LIBRAW_SUCCESS) return false;
    const libraw_thumbnail_t& thumb = raw_->imgdata.thumbnail;
    if (!thumb.thumb || thumb.tlength == 0) return false;
    const int fullWidth = params_.Width, fullHeight = params_.Height;
    if (thumb.tformat != LIBRAW_THUMBNAIL_JPEG || !readJPEGPreview(thumb)) return false;
    if (!turnUpright(bitmap_, orientationOfFlip(raw_->imgdata.sizes.flip), params_, progress_)) return true;
    params_.Width = bitmap_.Width();
    params_.Height = bitmap_.Height();
    params_.OriginalWidth = fullWidth;
    params_.OriginalHeight = fullHeight;
    params_.BitsPerSample = 8;
    params_.RAW_IsPreview = true;
    params_.EXIF_Orientation = 1;
    progress_.report(100);
    return true;
  }

  // Through the engine's JPEG reader, on parameters of its own so that the raw file's stay.
  bool readJPEGPreview(const libraw_thumbnail_t& thumb) {
    TIEMemoryStream stream = TIEMemoryStream::View(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(thumb.thumb), thumb.tlength));
    TIOParams jpegParams;
    bool aborting = false;
    std::string why;
    TProgressRec jpegProgress;
    jpegProgress.Aborting = &aborting;
    jpegProgress.ErrorText = &why;
    JPEGReadFunction(stream, bitmap_, jpegParams, jpegProgress, false);
    return !aborting && !bitmap_.IsEmpty();
  }

  void develop() {
    libraw_output_params_t& out = raw_->imgdata.params;
    out.use_camera_wb = params_.RAW_UseCameraWB;
    out.use_auto_wb = params_.RAW_UseAutoWB;
    out.half_size = params_.RAW_HalfSize;
    out.no_auto_bright = !params_.RAW_AutoAdjustColors;
    out.output_bps = params_.NativePixelFormat ? 16 : 8;
    if (!ok(raw_->unpack(), "the camera raw data are damaged")) return;
    if (dataError_) return progress_.fail("the camera raw data are damaged or end early");
    if (!ok(raw_->dcraw_process(), "the camera raw data cannot be developed")) return;
    int code = LIBRAW_SUCCESS;
    const LibraryPtr<libraw_processed_image_t, LibRaw::dcraw_clear_mem> image(raw_->dcraw_make_mem_image(&code));
    if (!image) {
      ok(code != LIBRAW_SUCCESS ? code : LIBRAW_UNSPECIFIED_ERROR, "the developed picture cannot be made");
      return;
    }
    const bool deep = image->bits == 16;
    const SampleLayout layout{deep ? SampleLayout::Type::U16 : SampleLayout::Type::U8, image->colors, deep ? 16 : 8, false};
    const auto bytes = checkedMul(image->width, image->height, layout.pixelBytes());
    if (image->type != LIBRAW_IMAGE_BITMAP || (image->colors != 3 && image->colors != 1) || !bytes || *bytes > image->data_size)
      return progress_.fail("the developed picture has an unexpected layout");
    if (!bitmap_.Allocate(image->width, image->height, bitmapFormatFor(layout, params_.NativePixelFormat)))
      return progress_.failOverLimit(image->width, image->height);
    SampleRowWriter writer(bitmap_, layout);
    const size_t row = size_t(image->width) * layout.pixelBytes();
    for (int y = 0; y < image->height; ++y) writer.store(y, image->data + row * size_t(y));
    params_.Width = image->width;
    params_.Height = image->height;
    params_.BitsPerSample = image->bits;
    progress_.report(100);
  }

  RawDatastream input_;
  TIEBitmap& bitmap_;
  TIOParams& params_;
  TProgressRec& progress_;
  std::unique_ptr<CheckedLibRaw> raw_;
  bool dataError_ = false;
};

}  // namespace

bool RAWTryStream(TIEStream& Stream, int) {
  uint8_t head[8] = {};
  if (Stream.Read(head, sizeof head) != sizeof head) return false;
  const auto starts = [&](const char* text, size_t n) { return std::memcmp(head, text, n) == 0; };
  const bool tiffShaped = starts("II*\0", 4) || starts("MM\0*", 4) || starts("IIU\0", 4) || starts("IIRO", 4) ||
                          starts("IIRS", 4) || starts("MMOR", 4) || starts("FUJIFILM", 8);
  if (!tiffShaped || !Stream.Seek(Stream.Position() - int64_t(sizeof head))) return false;
  RawDatastream input(Stream);
  const auto raw = std::make_unique<LibRaw>(LIBRAW_OPTIONS_NONE);
  return raw->open_datastream(&input) == LIBRAW_SUCCESS;
}

void RAWReadStream(TIEStream& Stream, TIEBitmap& Bitmap, TIOParams& IOParams, TProgressRec& Progress, bool Preview) {
  RawReader(Stream, Bitmap, IOParams, Progress).read(Preview);
}

}  // namespace vm
