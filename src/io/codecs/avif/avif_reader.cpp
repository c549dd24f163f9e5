// Reads AVIF files: the container parsed first (sizes checked against the pixel budget, which
// also bounds the AV1 decoder's frames), then the image decoded and converted to RGB at 8 bits,
// or at the file's depth for NativePixelFormat, and stored into the bitmap.
#include <avif/avif.h>

#include <algorithm>
#include <memory>
#include <string>

#include "image/checked_size.h"
#include "image/cicp_profile.h"
#include "image/global_settings.h"
#include "io/codecs/avif/avif_format.h"
#include "io/codecs/common/embedded_metadata.h"
#include "io/codecs/common/frame_delay.h"
#include "io/codecs/common/library_ptr.h"
#include "io/codecs/common/library_threads.h"
#include "io/codecs/common/sample_rows.h"

namespace vm {
namespace {

// Decodes one AVIF file already held in memory; read() is its only entry point. The members are
// references, so the byte buffer, bitmap, parameters and progress record must outlive the reader.
// The decoder is owned by decoder_ and destroyed with the reader.
class AvifReader {
 public:
  AvifReader(const std::vector<uint8_t>& data, TIEBitmap& bitmap, TIOParams& params, TProgressRec& progress)
      : data_(data), bitmap_(bitmap), params_(params), progress_(progress) {}

  void read(bool preview) {
    decoder_.reset(avifDecoderCreate());
    if (!decoder_) return progress_.fail("the AVIF library cannot be used");
    decoder_->maxThreads = libraryThreads();
    // The decoder's own size limit is the smaller of the engine's pixel budget and the library
    // default, so oversized frames are refused inside the decoder too; a MaxImagePixels below the
    // default becomes the limit.
    decoder_->imageSizeLimit = uint32_t(std::min<int64_t>(IEGlobalSettings().MaxImagePixels, AVIF_DEFAULT_IMAGE_SIZE_LIMIT));
    decoder_->strictFlags = AVIF_STRICT_DISABLED;  // as browsers, files of lax encoders open too
    decoder_->ignoreXMP = AVIF_TRUE;
    // EXIF is decoded only when the caller asks for metadata; XMP is always skipped.
    decoder_->ignoreExif = params_.GetMetaData ? AVIF_FALSE : AVIF_TRUE;
    if (!ok(avifDecoderSetIOMemory(decoder_.get(), data_.data(), data_.size()), "the AVIF file cannot be read")) return;
    if (!ok(avifDecoderParse(decoder_.get()), "the AVIF container is damaged")) return;
    // After parsing, this image gives the file's size, depth and colour description; its pixels
    // come only from avifDecoderNthImage, which is why store and the transforms read
    // decoder_->image again.
    const avifImage& image = *decoder_->image;
    if (decoder_->imageCount <= 0) return progress_.fail("the AVIF file holds no image");
    const int index = params_.ImageIndex();
    // ImageIndex counts from zero: a sequence of 3 frames accepts 0 to 2, and 3 fails with this
    // message.
    if (index < 0 || index >= decoder_->imageCount) return progress_.fail("the AVIF file has no image " + std::to_string(index));
    describe(image, index);
    // A preview ends here with the parameters filled and the bitmap untouched.
    if (preview) return;
    if (!withinPixelBudget(image.width, image.height)) return progress_.failOverLimit(image.width, image.height);
    progress_.report(10);
    if (!ok(avifDecoderNthImage(decoder_.get(), uint32_t(index)), "the AVIF image data are damaged")) return;
    progress_.report(70);
    // store reports its own failure; the abort flag is checked between decoding and conversion.
    if (progress_.aborted() || !store(*decoder_->image)) return;
    bitmap_.ColorProfile() = params_.InputICCProfile;
    const avifImage& decoded = *decoder_->image;
    // Without the rotation flag there are no turns; without the mirror flag the mode is -1,
    // meaning no mirroring.
    const int turns = decoded.transformFlags & AVIF_TRANSFORM_IROT ? decoded.irot.angle : 0;
    const int mirror = decoded.transformFlags & AVIF_TRANSFORM_IMIR ? decoded.imir.mode : -1;
    applyContainerTransforms(bitmap_, turns, mirror, params_, progress_);
  }

 private:
  // Turns a library result into true or false, adding the library's text to the reason, so callers
  // only need to return.
  bool ok(avifResult result, const char* what) {
    if (result == AVIF_RESULT_OK) return true;
    progress_.fail(std::string(what) + " (" + avifResultToString(result) + ")");
    return false;
  }

  void describe(const avifImage& image, int index) {
    const bool grey = image.yuvFormat == AVIF_PIXEL_FORMAT_YUV400;
    params_.Width = params_.OriginalWidth = int(image.width);
    params_.Height = params_.OriginalHeight = int(image.height);
    params_.BitsPerSample = int(image.depth);
    // YUV400 is grey: grey with alpha gives 2 samples, colour with alpha gives 4.
    params_.SamplesPerPixel = (grey ? 1 : 3) + (decoder_->alphaPresent ? 1 : 0);
    params_.SetImageCount(decoder_->imageCount);
    params_.SetDpiX(IEGlobalSettings().DefaultDPIX);
    params_.SetDpiY(IEGlobalSettings().DefaultDPIY);
    params_.ColorMap.clear();
    params_.AVIF_ColorPrimaries = image.colorPrimaries;
    params_.AVIF_TransferCharacteristics = image.transferCharacteristics;
    params_.AVIF_MatrixCoefficients = image.matrixCoefficients;
    avifImageTiming timing;
    // Only sequences get a delay, converted from the frame's duration in seconds; a still image,
    // or a failed timing query, gives 0.
    params_.GIF_DelayTime = decoder_->imageCount > 1 && avifDecoderNthImageTiming(decoder_.get(), uint32_t(index), &timing) == AVIF_RESULT_OK
                                ? gifDelayOfSeconds(timing.duration)
                                : 0;
    // Cleared first so a profile from an earlier read cannot carry over. An embedded ICC profile
    // wins; only without one is the CICP description turned into a profile, and an empty result
    // leaves none.
    params_.InputICCProfile.Clear();
    if (image.icc.size > 0) {
      takeICCProfile({image.icc.data, image.icc.size}, params_);
    } else {
      const auto profile = CICPProfileBytes(image.colorPrimaries, image.transferCharacteristics);
      if (!profile.empty()) params_.InputICCProfile.LoadFromBuffer(profile);
    }
    if (image.exif.size > 0) takeExifBlock({image.exif.data, image.exif.size}, params_);
    // The container's rotation and mirroring are what turn the picture upright.
    params_.EXIF_Orientation = 1;
  }

  // The decoded image as RGB at 8 bits (at its own depth for NativePixelFormat) into the bitmap.
  bool store(const avifImage& image) {
    // 16-bit samples only when NativePixelFormat is asked for and the file is deeper than 8 bits;
    // otherwise the library scales to 8 bits. 8-bit rows are requested in BGR order, deep rows in
    // RGB.
    const bool deep = params_.NativePixelFormat && image.depth > 8;
    const SampleLayout layout{deep ? SampleLayout::Type::U16 : SampleLayout::Type::U8, image.alphaPlane ? 4 : 3,
                              deep ? int(image.depth) : 8, !deep};
    avifRGBImage rgb;
    avifRGBImageSetDefaults(&rgb, &image);
    rgb.depth = uint32_t(layout.bits);
    rgb.format = layout.bgr ? (image.alphaPlane ? AVIF_RGB_FORMAT_BGRA : AVIF_RGB_FORMAT_BGR)
                            : (image.alphaPlane ? AVIF_RGB_FORMAT_RGBA : AVIF_RGB_FORMAT_RGB);
    // Sizes are computed with overflow checks, and a row must fit in 32 bits because rgb.rowBytes
    // is 32-bit; at 4 bytes per pixel, a width of 1000 gives 4000 bytes per row.
    const auto rowBytes = checkedMul(image.width, layout.pixelBytes());
    const auto bytes = rowBytes && *rowBytes <= UINT32_MAX ? checkedMul(*rowBytes, image.height) : std::nullopt;
    // An overflowing size and a failed allocation are both reported as over the limit.
    if (!bytes || !bitmap_.Allocate(int(image.width), int(image.height), bitmapFormatFor(layout, params_.NativePixelFormat))) {
      progress_.failOverLimit(image.width, image.height);
      return false;
    }
    // The whole image is converted into this buffer, then copied into the bitmap row by row.
    std::vector<uint8_t> pixels(static_cast<size_t>(*bytes));
    rgb.pixels = pixels.data();
    rgb.rowBytes = uint32_t(*rowBytes);
    if (!ok(avifImageYUVToRGB(&image, &rgb), "the AVIF colours cannot be converted")) return false;
    SampleRowWriter writer(bitmap_, layout);
    for (uint32_t y = 0; y < image.height; ++y) writer.store(int(y), pixels.data() + size_t(*rowBytes) * y);
    return true;
  }

  const std::vector<uint8_t>& data_;
  TIEBitmap& bitmap_;
  TIOParams& params_;
  TProgressRec& progress_;
  LibraryPtr<avifDecoder, avifDecoderDestroy> decoder_;
};

}  // namespace

// The decoder reads from memory, so the whole stream is read first; an empty result ends the read.
void AVIFReadStream(TIEStream& Stream, TIEBitmap& Bitmap, TIOParams& IOParams, TProgressRec& Progress, bool Preview) {
  const auto data = readWholeStream(Stream, Progress);
  if (!data) return;
  AvifReader(*data, Bitmap, IOParams, Progress).read(Preview);
}

}  // namespace vm
