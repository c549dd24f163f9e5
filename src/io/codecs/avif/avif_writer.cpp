// Writes AVIF files: the bitmap's colours converted to YUV (4:2:0, or 4:4:4 from quality 90 on;
// at quality 100 the identity matrix and no quantization, so every 8-bit colour is kept), the
// alpha plane, then one AV1 frame encoded by aom at the quality and speed asked for.
#include <avif/avif.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "io/codecs/avif/avif_format.h"
#include "io/codecs/common/checked_write.h"
#include "io/codecs/common/embedded_metadata.h"
#include "io/codecs/common/library_ptr.h"
#include "io/codecs/common/library_threads.h"
#include "io/codecs/common/sample_rows.h"

namespace vm {
// Only ie24RGB is accepted, so the engine converts any other format before calling the writer.
bool AVIFWritesPixelFormat(TIEPixelFormat format, bool) { return format == ie24RGB; }

void AVIFWriteStream(TIEStream& Stream, const TIEBitmap& Bitmap, TIOParams& IOParams, TProgressRec& Progress) {
  // Quality is clamped to 0..100. Below 90 chroma is subsampled 4:2:0, from 90 it is 4:4:4, and
  // 100 alone is lossless; for example, 75 gives lossy 4:2:0.
  const int quality = std::clamp(IOParams.AVIF_Quality, 0, 100);
  const bool lossless = quality == 100;
  const avifPixelFormat sampling = quality >= 90 ? AVIF_PIXEL_FORMAT_YUV444 : AVIF_PIXEL_FORMAT_YUV420;
  const LibraryPtr<avifImage, avifImageDestroy> image(
      avifImageCreate(uint32_t(Bitmap.Width()), uint32_t(Bitmap.Height()), 8, sampling));
  if (!image) return Progress.fail("not enough memory to encode the AVIF image");
  image->yuvRange = AVIF_RANGE_FULL;
  if (lossless) image->matrixCoefficients = AVIF_MATRIX_COEFFICIENTS_IDENTITY;
  const TIEICC& icc = Bitmap.ColorProfile();
  // The bitmap's profile is embedded only when it fits 3-channel output; otherwise the image is
  // tagged as BT.709 primaries with sRGB transfer.
  if (icc.FitsOutput(3)) {
    avifImageSetProfileICC(image.get(), icc.Raw().data(), icc.Raw().size());
  } else {
    image->colorPrimaries = AVIF_COLOR_PRIMARIES_BT709;
    image->transferCharacteristics = AVIF_TRANSFER_CHARACTERISTICS_SRGB;
  }
  if (const auto exif = exifTIFFBlock(IOParams); !exif.empty()) avifImageSetMetadataExif(image.get(), exif.data(), exif.size());

  // An alpha channel with no transparent pixel is not written, so fully opaque images carry no
  // alpha plane.
  const bool alpha = Bitmap.HasAlphaChannel() && Bitmap.HasTransparentPixels();
  {
    // The packed copy lives only inside this block, so it is freed before encoding starts.
    std::vector<uint8_t> rows = packedRows(Bitmap, alpha, true);
    avifRGBImage rgb;
    avifRGBImageSetDefaults(&rgb, image.get());
    rgb.format = alpha ? AVIF_RGB_FORMAT_BGRA : AVIF_RGB_FORMAT_BGR;
    rgb.depth = 8;
    rgb.pixels = rows.data();
    rgb.rowBytes = uint32_t(Bitmap.Width() * (alpha ? 4 : 3));
    if (avifImageRGBToYUV(image.get(), &rgb) != AVIF_RESULT_OK) return Progress.fail("the colours cannot be converted for AVIF");
  }
  Progress.report(10);
  if (Progress.aborted()) return;

  const LibraryPtr<avifEncoder, avifEncoderDestroy> encoder(avifEncoderCreate());
  if (!encoder) return Progress.fail("the AVIF library cannot be used");
  encoder->maxThreads = libraryThreads();
  encoder->speed = std::clamp(IOParams.AVIF_Speed, AVIF_SPEED_SLOWEST, AVIF_SPEED_FASTEST);
  // Quality 0..100 over the quantizer's 63..0.
  const int quantizer = int(std::lround((100 - quality) * 63 / 100.0));
  encoder->minQuantizer = encoder->maxQuantizer = quantizer;
  // Alpha is quantized at most to 10, more finely than colour: a colour quantizer of 16 gives 10
  // for alpha, and lossless gives 0.
  encoder->minQuantizerAlpha = encoder->maxQuantizerAlpha = lossless ? 0 : std::min(quantizer, 10);
  avifRWData output = AVIF_DATA_EMPTY;
  // owned frees the encoder's output on every return path, including after a failed encode.
  const LibraryPtr<avifRWData, avifRWDataFree> owned(&output);
  const avifResult result = avifEncoderWrite(encoder.get(), image.get(), &output);
  if (result != AVIF_RESULT_OK) return Progress.fail(std::string("the AVIF encoder failed (") + avifResultToString(result) + ")");
  // 100 is reported only when every byte was written.
  if (writeOrFail(Stream, Progress, output.data, output.size, "cannot write the AVIF file")) Progress.report(100);
}

}  // namespace vm
