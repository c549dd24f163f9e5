// Writes WebP files: the picture imported from the bitmap's rows (and its alpha plane), encoded
// lossless or lossy, then the colour profile and the EXIF fields added as chunks of the
// container. The encoder reports its progress, and an abort stops it.
#include <webp/encode.h>
#include <webp/mux.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "io/codecs/common/checked_write.h"
#include "io/codecs/common/embedded_metadata.h"
#include "io/codecs/common/library_ptr.h"
#include "io/codecs/common/sample_rows.h"
#include "io/codecs/webp/webp_format.h"

namespace vm {
namespace {

// This is WebPEncode's progress hook. user_data holds the TProgressRec set by WEBPWriteStream, so
// each percent is forwarded. Returning 0 once the record is aborted makes libwebp stop with
// VP8_ENC_ERROR_USER_ABORT.
int reportProgress(int percent, const WebPPicture* picture) {
  auto* progress = static_cast<TProgressRec*>(picture->user_data);
  progress->report(percent);
  return progress->aborted() ? 0 : 1;
}

// Maps the picture's error_code to the text given to Progress.fail. Both memory errors share one
// message, and any other code gets the general one.
const char* encoderError(WebPEncodingError error) {
  switch (error) {
    case VP8_ENC_ERROR_OUT_OF_MEMORY:
    case VP8_ENC_ERROR_BITSTREAM_OUT_OF_MEMORY: return "not enough memory to encode the WebP image";
    case VP8_ENC_ERROR_BAD_DIMENSION: return "a WebP image is at most 16383 pixels wide and high";
    case VP8_ENC_ERROR_USER_ABORT: return "the WebP encoding was stopped";
    default: return "the WebP encoder failed";
  }
}

// The encoded image with the profile and EXIF chunks added; the image alone when it has none.
bool withMetadata(const WebPData& image, const TIEBitmap& bitmap, const TIOParams& params, std::vector<uint8_t>& file) {
  const std::vector<uint8_t> exif = exifTIFFBlock(params);
  const TIEICC& icc = bitmap.ColorProfile();
  const bool withProfile = icc.FitsOutput(3);
  // With neither chunk, the encoded bytes are copied as they are and no mux is created.
  if (!withProfile && exif.empty()) {
    file.assign(image.bytes, image.bytes + image.size);
    return true;
  }
  // Deletes the mux with WebPMuxDelete on every return, including the early false ones.
  const LibraryPtr<WebPMux, WebPMuxDelete> mux(WebPMuxNew());
  // The trailing 0 is libwebp's copy_data flag, so the mux refers to image, icc and exif. All
  // three stay alive until WebPMuxAssemble has run.
  if (!mux || WebPMuxSetImage(mux.get(), &image, 0) != WEBP_MUX_OK) return false;
  if (withProfile) {
    const WebPData chunk{icc.Raw().data(), icc.Raw().size()};
    if (WebPMuxSetChunk(mux.get(), "ICCP", &chunk, 0) != WEBP_MUX_OK) return false;
  }
  if (!exif.empty()) {
    const WebPData chunk{exif.data(), exif.size()};
    if (WebPMuxSetChunk(mux.get(), "EXIF", &chunk, 0) != WEBP_MUX_OK) return false;
  }
  WebPData assembled{nullptr, 0};
  // The assembled bytes are allocated by libwebp. They are copied into file and then released with
  // WebPDataClear.
  if (WebPMuxAssemble(mux.get(), &assembled) != WEBP_MUX_OK) return false;
  file.assign(assembled.bytes, assembled.bytes + assembled.size);
  WebPDataClear(&assembled);
  return true;
}

}  // namespace

// Only 24-bit RGB bitmaps are accepted; the second argument is ignored.
bool WEBPWritesPixelFormat(TIEPixelFormat format, bool) { return format == ie24RGB; }

// Configures the encoder, imports the pixels into a WebPPicture, and encodes into a memory writer.
// withMetadata then wraps the result in the container, and the finished bytes are written to the
// stream. Each failing step reports through Progress.fail and stops.
void WEBPWriteStream(TIEStream& Stream, const TIEBitmap& Bitmap, TIOParams& IOParams, TProgressRec& Progress) {
  WebPConfig config;
  if (!WebPConfigInit(&config)) return Progress.fail("the WebP library cannot be used");
  config.lossless = IOParams.WEBP_Lossless;
  // Quality and method are clamped into the encoder's ranges. For example, WEBP_Quality 150
  // becomes 100.0 and WEBP_Method -1 becomes 0.
  config.quality = float(std::clamp(IOParams.WEBP_Quality, 0, 100));
  config.method = std::clamp(IOParams.WEBP_Method, 0, 6);
  config.exact = config.lossless;  // colours under transparent pixels are kept too
  // A nonzero thread_level lets libwebp encode with more than one thread.
  config.thread_level = 1;
  if (!WebPValidateConfig(&config)) return Progress.fail("the WebP parameters are out of range");

  WebPPicture picture;
  if (!WebPPictureInit(&picture)) return Progress.fail("the WebP library cannot be used");
  // Frees the picture's buffers with WebPPictureFree on every return, including after a failed
  // import or encode.
  const LibraryPtr<WebPPicture, WebPPictureFree> owned(&picture);
  // Lossless encoding reads ARGB samples, so the imports below fill the ARGB buffer when lossless
  // and convert to YUV when lossy.
  picture.use_argb = config.lossless;
  picture.width = Bitmap.Width();
  picture.height = Bitmap.Height();
  // The alpha path runs only when an alpha channel exists and some pixel is transparent. Fully
  // opaque bitmaps import straight from their own rows, with no packed copy.
  const bool alpha = Bitmap.HasAlphaChannel() && Bitmap.HasTransparentPixels();
  if (alpha) {
    const std::vector<uint8_t> rows = packedRows(Bitmap, true, true);
    // The stride Width*4 matches rows packed at four bytes per pixel in BGRA order.
    if (!WebPPictureImportBGRA(&picture, rows.data(), Bitmap.Width() * 4)) return Progress.fail(encoderError(picture.error_code));
  } else {
    // The bitmap's own rows, in whichever direction they are stored.
    const RowBlock rows = rowBlockOf(Bitmap);
    if (!WebPPictureImportBGR(&picture, rows.top, int(rows.stride))) return Progress.fail(encoderError(picture.error_code));
  }
  WebPMemoryWriter memory;
  WebPMemoryWriterInit(&memory);
  // The memory writer collects the encoded bytes. It is cleared on exit, after withMetadata has
  // copied them into file.
  const LibraryPtr<WebPMemoryWriter, WebPMemoryWriterClear> ownedMemory(&memory);
  picture.writer = WebPMemoryWrite;
  picture.custom_ptr = &memory;
  // The hook gets the picture, whose user_data leads to Progress, so it can both report and abort.
  picture.progress_hook = reportProgress;
  picture.user_data = &Progress;
  if (!WebPEncode(&config, &picture)) return Progress.fail(encoderError(picture.error_code));

  std::vector<uint8_t> file;
  if (!withMetadata(WebPData{memory.mem, memory.size}, Bitmap, IOParams, file))
    return Progress.fail("the WebP container cannot be assembled");
  // writeOrFail writes the whole file and reports its own failure message, so nothing is returned
  // here.
  writeOrFail(Stream, Progress, file.data(), file.size(), "cannot write the WebP file");
}

}  // namespace vm
