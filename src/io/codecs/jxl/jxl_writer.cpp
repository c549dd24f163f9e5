// Writes JPEG XL files: the bitmap's colours (8 bits, with the alpha plane as the alpha
// channel) encoded lossless or at a distance, or a JPEG file recompressed as it is, with the
// colour profile and an EXIF box. The output is drained in pieces, between which an abort is
// honoured.
#include <jxl/encode.h>
#include <jxl/encode_cxx.h>
#include <jxl/thread_parallel_runner.h>
#include <jxl/thread_parallel_runner_cxx.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "io/codecs/common/checked_write.h"
#include "io/codecs/common/embedded_metadata.h"
#include "io/codecs/common/library_threads.h"
#include "io/codecs/common/sample_rows.h"
#include "io/codecs/jxl/jxl_format.h"

namespace vm {
namespace {

// Size of the buffer that drain hands to the encoder on each call. Each filled piece is written
// before the next is asked for, so an abort is checked about once per 1 MiB of output.
constexpr size_t kOutputStep = size_t(1) << 20;

// One encoding: the encoder with its threads, the frame settings from the parameters, and
// the EXIF box; `addFrame` gives it the picture.
class JxlEncoding {
 public:
  // Keeps references to the stream, the parameters and the progress record, so an encoding must
  // not outlive them. The encoder and the thread runner are made in the member initialisers and
  // may be null, which run checks first.
  JxlEncoding(TIEStream& stream, TIOParams& params, TProgressRec& progress) : stream_(stream), params_(params), progress_(progress) {}

  // Steps run in a fixed order: attach the runner, enable boxes (only when there is EXIF), create
  // frame settings, then addFrame, then the EXIF box, close the input, and drain. Effort is
  // clamped to 1..9, so 12 becomes 9 and 0 becomes 1. If addFrame returns false, run stops before
  // anything is written. addFrame is expected to have reported its own failure through failWith.
  bool run(const std::function<bool(JxlEncoder*, JxlEncoderFrameSettings*)>& addFrame) {
    if (!encoder_ || !runner_) return failWith("the JPEG XL library cannot be used");
    if (JxlEncoderSetParallelRunner(encoder_.get(), JxlThreadParallelRunner, runner_.get()) != JXL_ENC_SUCCESS)
      return failWith("the JPEG XL encoder cannot start");
    const std::vector<uint8_t> exif = exifTIFFBlock(params_);
    // Boxes are enabled before the frame is added. Without EXIF this step is skipped, and no Exif
    // box is added later.
    if (!exif.empty() && JxlEncoderUseBoxes(encoder_.get()) != JXL_ENC_SUCCESS) return failWith("the JPEG XL encoder cannot start");
    JxlEncoderFrameSettings* settings = JxlEncoderFrameSettingsCreate(encoder_.get(), nullptr);
    if (!settings) return failWith("the JPEG XL encoder cannot start");
    JxlEncoderFrameSettingsSetOption(settings, JXL_ENC_FRAME_SETTING_EFFORT, std::clamp(params_.JXL_Effort, 1, 9));
    if (!addFrame(encoder_.get(), settings)) return false;
    if (!exif.empty()) {
      // The box holds the offset of the TIFF header from its own end, then the TIFF structure.
      std::vector<uint8_t> box(4, 0);
      // With the offset field zero, the TIFF header follows the four bytes directly. For example,
      // a 200-byte TIFF block makes a 204-byte box.
      box.insert(box.end(), exif.begin(), exif.end());
      if (JxlEncoderAddBox(encoder_.get(), "Exif", box.data(), box.size(), JXL_FALSE) != JXL_ENC_SUCCESS)
        return failWith("the JPEG XL encoder refuses the EXIF block");
    }
    // Closing the input lets the encoder finish the file. Only after this can
    // JxlEncoderProcessOutput report success rather than asking for more output.
    JxlEncoderCloseInput(encoder_.get());
    return drain();
  }

  // Reports the reason to the progress record and returns false, so callers can end with a single
  // return. The lambdas passed to run use it too.
  bool failWith(const char* why) {
    progress_.fail(why);
    return false;
  }

 private:
  // Each round offers the whole buffer. The encoder advances next past what it wrote, so next
  // minus the buffer start is the byte count. The buffer can be reused because its bytes were
  // written before the next call.
  bool drain() {
    std::vector<uint8_t> out(kOutputStep);
    for (;;) {
      uint8_t* next = out.data();
      size_t available = out.size();
      const JxlEncoderStatus status = JxlEncoderProcessOutput(encoder_.get(), &next, &available);
      if (status == JXL_ENC_ERROR) return failWith("the JPEG XL encoder failed");
      if (!writeOrFail(stream_, progress_, out.data(), size_t(next - out.data()), "cannot write the JPEG XL file")) return false;
      // The final piece is written before success returns. The abort check below comes only after
      // a non-final piece, so a finished file is never cut short by it.
      if (status == JXL_ENC_SUCCESS) return true;
      if (progress_.aborted()) return false;
    }
  }

  TIEStream& stream_;
  TIOParams& params_;
  TProgressRec& progress_;
  JxlEncoderPtr encoder_ = JxlEncoderMake(nullptr);
  // The runner's thread count comes from libraryThreads; both objects use the library's default
  // memory manager.
  JxlThreadParallelRunnerPtr runner_ = JxlThreadParallelRunnerMake(nullptr, size_t(libraryThreads()));
};

}  // namespace

// Only 24-bit RGB is accepted; the second argument is ignored.
bool JXLWritesPixelFormat(TIEPixelFormat format, bool) { return format == ie24RGB; }

void JXLWriteStream(TIEStream& Stream, const TIEBitmap& Bitmap, TIOParams& IOParams, TProgressRec& Progress) {
  // Lossless when asked for, or when the distance is zero or negative. For example, distance 0
  // gives lossless, and 1.5 gives lossy at distance 1.5.
  const bool lossless = IOParams.JXL_Lossless || IOParams.JXL_Distance <= 0;
  // Alpha is written only when the bitmap has an alpha channel with at least one transparent
  // pixel. An all-opaque alpha plane is left out, leaving three channels.
  const bool alpha = Bitmap.HasAlphaChannel() && Bitmap.HasTransparentPixels();
  JxlEncoding encoding(Stream, IOParams, Progress);
  // The lambda runs inside run, after the frame settings exist. run's result is dropped here
  // because every failure has already gone to the progress record.
  encoding.run([&](JxlEncoder* encoder, JxlEncoderFrameSettings* settings) {
    JxlBasicInfo info;
    JxlEncoderInitBasicInfo(&info);
    info.xsize = uint32_t(Bitmap.Width());
    info.ysize = uint32_t(Bitmap.Height());
    info.bits_per_sample = 8;
    info.num_color_channels = 3;
    info.alpha_bits = alpha ? 8 : 0;
    info.num_extra_channels = alpha ? 1 : 0;
    // Lossless keeps the samples in the given colour space. Lossy lets the encoder convert them to
    // its internal space.
    info.uses_original_profile = lossless;
    if (JxlEncoderSetBasicInfo(encoder, &info) != JXL_ENC_SUCCESS) return encoding.failWith("the JPEG XL encoder refuses the image size");
    const TIEICC& icc = Bitmap.ColorProfile();
    // The profile is stored as raw bytes when FitsOutput(3) accepts it; otherwise the colours are
    // declared as sRGB.
    if (icc.FitsOutput(3)) {
      if (JxlEncoderSetICCProfile(encoder, icc.Raw().data(), icc.Raw().size()) != JXL_ENC_SUCCESS)
        return encoding.failWith("the JPEG XL encoder refuses the colour profile");
    } else {
      JxlColorEncoding srgb;
      JxlColorEncodingSetToSRGB(&srgb, JXL_FALSE);
      if (JxlEncoderSetColorEncoding(encoder, &srgb) != JXL_ENC_SUCCESS) return encoding.failWith("the JPEG XL encoder cannot start");
    }
    // Distance is clamped to 0.1..15 and converted to float, so 20 becomes 15. Values at or below
    // 0 never get here, since they chose lossless.
    const bool set = lossless ? JxlEncoderSetFrameLossless(settings, JXL_TRUE) == JXL_ENC_SUCCESS
                              : JxlEncoderSetFrameDistance(settings, float(std::clamp(IOParams.JXL_Distance, 0.1, 15.0))) == JXL_ENC_SUCCESS;
    if (!set) return encoding.failWith("the JPEG XL parameters are out of range");
    const std::vector<uint8_t> rows = packedRows(Bitmap, alpha, false);
    // Three or four 8-bit channels in native byte order. An alignment of 0 means rows follow one
    // another with no padding.
    const JxlPixelFormat format{alpha ? 4u : 3u, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
    Progress.report(10);
    if (JxlEncoderAddImageFrame(settings, &format, rows.data(), rows.size()) != JXL_ENC_SUCCESS)
      return encoding.failWith("the JPEG XL encoder refuses the picture");
    return true;
  });
}

// Stores the JPEG's reconstruction data, so the original file can be rebuilt from the result, then
// adds the JPEG bytes as the frame. run still applies the effort setting and the EXIF box from the
// parameters.
void JXLTranscodeJPEG(std::span<const uint8_t> Jpeg, TIEStream& Stream, TIOParams& IOParams, TProgressRec& Progress) {
  JxlEncoding encoding(Stream, IOParams, Progress);
  encoding.run([&](JxlEncoder* encoder, JxlEncoderFrameSettings* settings) {
    if (JxlEncoderStoreJPEGMetadata(encoder, JXL_TRUE) != JXL_ENC_SUCCESS ||
        JxlEncoderAddJPEGFrame(settings, Jpeg.data(), Jpeg.size()) != JXL_ENC_SUCCESS)
      return encoding.failWith("the JPEG file cannot be recompressed losslessly");
    return true;
  });
}

}  // namespace vm
