// Reads JPEG XL files in two passes over the data in memory. The first walks the headers of
// every frame without decoding pixels: the frame count, the delay of the frame asked for, the
// colour profile, whether a JPEG file can be rebuilt, and the EXIF box. The second skips to
// that frame and decodes it, rows going straight into the bitmap through the library's
// multithreaded row callback. Orientation is applied by the library.
#include <jxl/decode.h>
#include <jxl/decode_cxx.h>
#include <jxl/thread_parallel_runner.h>
#include <jxl/thread_parallel_runner_cxx.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "image/checked_size.h"
#include "image/global_settings.h"
#include "io/codecs/common/embedded_metadata.h"
#include "io/codecs/common/frame_delay.h"
#include "io/codecs/common/library_threads.h"
#include "io/codecs/common/sample_rows.h"
#include "io/codecs/jxl/jxl_format.h"

namespace vm {
namespace {

// The EXIF buffer starts at 64 KiB and doubles (128, 256, 512 KiB, then 1 MiB). A box that needs
// more output once the buffer has reached this size is dropped.
constexpr size_t kMaxExifBox = size_t(1) << 20;

// What the first pass finds.
struct JxlSummary {
  JxlBasicInfo info{};
  int frames = 0;
  double delaySeconds = 0;  // of the frame asked for
  bool jpegReconstruction = false;
};

// All four fields must match. Any other encoding leads readProfile to fetch an ICC profile.
bool isSRGB(const JxlColorEncoding& c) {
  return c.color_space == JXL_COLOR_SPACE_RGB && c.white_point == JXL_WHITE_POINT_D65 &&
         c.primaries == JXL_PRIMARIES_SRGB && c.transfer_function == JXL_TRANSFER_FUNCTION_SRGB;
}

class JxlReader {
 public:
  JxlReader(const std::vector<uint8_t>& data, TIEBitmap& bitmap, TIOParams& params, TProgressRec& progress)
      : data_(data), bitmap_(bitmap), params_(params), progress_(progress) {}

  void read(bool preview) {
    JxlSummary summary;
    // The frame index is passed before the frame count is known. It is checked against the count
    // only after the first pass.
    if (!summarize(params_.ImageIndex(), summary)) return;
    const JxlBasicInfo& info = summary.info;
    const int index = params_.ImageIndex();
    if (index < 0 || index >= summary.frames) return progress_.fail("the JPEG XL file has no image " + std::to_string(index));
    // The sizes before the orientation; a quarter turn exchanges them.
    const bool turned = info.orientation >= JXL_ORIENT_TRANSPOSE;
    width_ = int64_t(turned ? info.ysize : info.xsize);
    height_ = int64_t(turned ? info.xsize : info.ysize);
    describe(summary);
    // A preview fills in the parameters but decodes no pixels.
    if (preview) return;
    // The size is checked before any allocation.
    if (!withinPixelBudget(width_, height_)) return progress_.failOverLimit(width_, height_);
    if (!decodeFrame(info, index)) return;
    bitmap_.ColorProfile() = params_.InputICCProfile;
  }

 private:
  bool failWith(const std::string& why) {
    progress_.fail(why);
    return false;
  }

  bool start(JxlDecoder* decoder, int events) {
    // All the data is handed over and the input is closed. A later JXL_DEC_NEED_MORE_INPUT
    // therefore means the file is truncated, not that more data is awaited.
    if (JxlDecoderSubscribeEvents(decoder, events) != JXL_DEC_SUCCESS ||
        JxlDecoderSetInput(decoder, data_.data(), data_.size()) != JXL_DEC_SUCCESS)
      return failWith("the JPEG XL decoder cannot start");
    JxlDecoderCloseInput(decoder);
    return true;
  }

  bool summarize(int index, JxlSummary& summary) {
    const auto decoder = JxlDecoderMake(nullptr);
    if (!decoder) return failWith("the JPEG XL library cannot be used");
    // Boxes stored compressed come out decompressed, so openBox can match the Exif type and read
    // its plain contents.
    JxlDecoderSetDecompressBoxes(decoder.get(), JXL_TRUE);
    if (!start(decoder.get(), JXL_DEC_BASIC_INFO | JXL_DEC_COLOR_ENCODING | JXL_DEC_FRAME | JXL_DEC_JPEG_RECONSTRUCTION |
                                  (params_.GetMetaData ? JXL_DEC_BOX : 0)))
      return false;
    // The profile is cleared first, so a profile left from an earlier read never stays. It also
    // stays empty when the pixels are sRGB.
    params_.InputICCProfile.Clear();
    for (;;) {
      switch (JxlDecoderProcessInput(decoder.get())) {
        case JXL_DEC_BASIC_INFO:
          if (JxlDecoderGetBasicInfo(decoder.get(), &summary.info) != JXL_DEC_SUCCESS) return failWith("the JPEG XL header is damaged");
          break;
        case JXL_DEC_COLOR_ENCODING: readProfile(decoder.get()); break;
        case JXL_DEC_JPEG_RECONSTRUCTION: summary.jpegReconstruction = true; break;
        case JXL_DEC_FRAME: {
          JxlFrameHeader header;
          // summary.frames has not yet been incremented here, so it equals the zero-based number
          // of this frame. Delay = duration × denominator / numerator. For example, 5 ticks at
          // 100/1 ticks per second gives 0.05 s. The numerator check rules out a division by zero.
          if (summary.frames == index && JxlDecoderGetFrameHeader(decoder.get(), &header) == JXL_DEC_SUCCESS &&
              summary.info.have_animation && summary.info.animation.tps_numerator > 0)
            summary.delaySeconds =
                double(header.duration) * summary.info.animation.tps_denominator / summary.info.animation.tps_numerator;
          ++summary.frames;
          break;
        }
        // Each new box first finishes the Exif box before it, if one is open.
        case JXL_DEC_BOX: closeBox(decoder.get()); openBox(decoder.get()); break;
        case JXL_DEC_BOX_NEED_MORE_OUTPUT: growBox(decoder.get()); break;
        // The last box is finished here. A file with no frame fails.
        case JXL_DEC_SUCCESS: closeBox(decoder.get()); return summary.frames > 0 || failWith("the JPEG XL file holds no image");
        case JXL_DEC_NEED_MORE_INPUT: return failWith("the JPEG XL data end early");
        default: return failWith("the JPEG XL data are damaged");
      }
      if (progress_.aborted()) return false;
    }
  }

  // The profile of the decoded pixels; none when they are sRGB, the engine's own colours.
  void readProfile(JxlDecoder* decoder) {
    JxlColorEncoding encoding;
    if (JxlDecoderGetColorAsEncodedProfile(decoder, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, &encoding) == JXL_DEC_SUCCESS &&
        isSRGB(encoding))
      return;
    size_t size = 0;
    // A profile of zero size, or one over 4 MiB, is skipped, leaving the parameters with no
    // profile.
    if (JxlDecoderGetICCProfileSize(decoder, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, &size) != JXL_DEC_SUCCESS || size == 0 ||
        size > (size_t(4) << 20))
      return;
    std::vector<uint8_t> icc(size);
    if (JxlDecoderGetColorAsICCProfile(decoder, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, icc.data(), size) == JXL_DEC_SUCCESS)
      takeICCProfile(icc, params_);
  }

  void openBox(JxlDecoder* decoder) {
    JxlBoxType type;
    // Only Exif boxes get a buffer. Others are passed over without output.
    if (JxlDecoderGetBoxType(decoder, type, JXL_TRUE) != JXL_DEC_SUCCESS || std::memcmp(type, "Exif", 4) != 0) return;
    exif_.assign(size_t(64) << 10, 0);
    exifOpen_ = JxlDecoderSetBoxBuffer(decoder, exif_.data(), exif_.size()) == JXL_DEC_SUCCESS;
  }

  void growBox(JxlDecoder* decoder) {
    // Release returns the unused byte count, so `used` is the number of bytes written so far.
    const size_t used = exif_.size() - JxlDecoderReleaseBoxBuffer(decoder);
    if (exif_.size() >= kMaxExifBox) {  // larger blocks are left out
      exifOpen_ = false;
      exif_.clear();
      return;
    }
    exif_.resize(exif_.size() * 2);
    // The new buffer area starts after the bytes already received, so the box contents continue
    // without a gap.
    exifOpen_ = JxlDecoderSetBoxBuffer(decoder, exif_.data() + used, exif_.size() - used) == JXL_DEC_SUCCESS;
  }

  void closeBox(JxlDecoder* decoder) {
    if (!exifOpen_) return;
    exifOpen_ = false;
    // The buffer is trimmed to the bytes the decoder actually wrote before the block is handed on.
    exif_.resize(exif_.size() - JxlDecoderReleaseBoxBuffer(decoder));
    takeExifBlock(exif_, params_);
  }

  void describe(const JxlSummary& summary) {
    const JxlBasicInfo& info = summary.info;
    // width_ and height_ already carry the quarter-turn swap made in read.
    params_.Width = params_.OriginalWidth = int(width_);
    params_.Height = params_.OriginalHeight = int(height_);
    params_.BitsPerSample = int(info.bits_per_sample);
    params_.SamplesPerPixel = int(info.num_color_channels) + (info.alpha_bits > 0 ? 1 : 0);
    params_.SetImageCount(summary.frames);
    params_.SetDpiX(IEGlobalSettings().DefaultDPIX);
    params_.SetDpiY(IEGlobalSettings().DefaultDPIY);
    params_.ColorMap.clear();
    params_.GIF_DelayTime = gifDelayOfSeconds(summary.delaySeconds);
    params_.JXL_Lossless = info.uses_original_profile;
    params_.JXL_HasJPEGReconstruction = summary.jpegReconstruction;
    // The library has already applied the orientation, so the stored value is no longer reported.
    params_.EXIF_Orientation = 1;  // the library turns the picture upright
  }

  // Grey keeps its layout with NativePixelFormat and comes as colour otherwise; deeper
  // samples come as 16-bit values or floats only with NativePixelFormat.
  SampleLayout layoutOf(const JxlBasicInfo& info) const {
    // Without NativePixelFormat everything comes as 8-bit with three colour channels, so grey is
    // widened. With it, the channel count is kept and the depth is chosen: for example, 16-bit
    // RGBA becomes U16 with 4 channels, and any sample with exponent bits becomes F32.
    const bool native = params_.NativePixelFormat, alpha = info.alpha_bits > 0;
    const int colours = native ? int(info.num_color_channels) : 3;
    const bool floating = info.exponent_bits_per_sample > 0;
    if (!native || (info.bits_per_sample <= 8 && !floating)) return SampleLayout{SampleLayout::Type::U8, colours + alpha, 8, false};
    if (floating) return SampleLayout{SampleLayout::Type::F32, colours + alpha, 32, false};
    return SampleLayout{SampleLayout::Type::U16, colours + alpha, 16, false};
  }

  // Carries the writer through the library's opaque pointer to the row callback.
  struct RowSink {
    SampleRowWriter* writer;
  };

  bool decodeFrame(const JxlBasicInfo& info, int index) {
    const auto decoder = JxlDecoderMake(nullptr);
    const auto runner = JxlThreadParallelRunnerMake(nullptr, size_t(libraryThreads()));
    if (!decoder || !runner) return failWith("the JPEG XL library cannot be used");
    // The callback then receives straight, not premultiplied, alpha.
    if (JxlDecoderSetParallelRunner(decoder.get(), JxlThreadParallelRunner, runner.get()) != JXL_DEC_SUCCESS ||
        JxlDecoderSetUnpremultiplyAlpha(decoder.get(), JXL_TRUE) != JXL_DEC_SUCCESS)
      return failWith("the JPEG XL decoder cannot start");
    if (!start(decoder.get(), JXL_DEC_FRAME | JXL_DEC_FULL_IMAGE)) return false;
    // The next frame event is then the requested one. The index was already checked against the
    // count from the first pass.
    JxlDecoderSkipFrames(decoder.get(), size_t(index));

    const SampleLayout layout = layoutOf(info);
    const JxlPixelFormat format{uint32_t(layout.channels),
                                layout.type == SampleLayout::Type::U8    ? JXL_TYPE_UINT8
                                : layout.type == SampleLayout::Type::U16 ? JXL_TYPE_UINT16
                                                                         : JXL_TYPE_FLOAT,
                                JXL_NATIVE_ENDIAN, 0};
    // Any allocation failure is reported as exceeding the size limit.
    if (!bitmap_.Allocate(int(width_), int(height_), bitmapFormatFor(layout, params_.NativePixelFormat))) {
      progress_.failOverLimit(width_, height_);
      return false;
    }
    SampleRowWriter writer(bitmap_, layout);
    RowSink sink{&writer};
    // Only 10 and 100 are ever reported for the decode.
    progress_.report(10);
    for (;;) {
      switch (JxlDecoderProcessInput(decoder.get())) {
        case JXL_DEC_FRAME: break;
        case JXL_DEC_NEED_IMAGE_OUT_BUFFER: {
          // The lambda captures nothing, so it converts to the plain function pointer the library
          // takes. The x offset and count locate the run of pixels within row y.
          const auto store = [](void* opaque, size_t x, size_t y, size_t count, const void* pixels) {
            static_cast<RowSink*>(opaque)->writer->store(int(y), pixels, int(x), int(count));
          };
          if (JxlDecoderSetImageOutCallback(decoder.get(), &format, store, &sink) != JXL_DEC_SUCCESS)
            return failWith("the JPEG XL decoder refuses the pixel layout");
          break;
        }
        // Decoding stops at the requested frame. Later frames are never decoded.
        case JXL_DEC_FULL_IMAGE: progress_.report(100); return true;
        case JXL_DEC_NEED_MORE_INPUT: return failWith("the JPEG XL data end early");
        default: return failWith("the JPEG XL image data are damaged");
      }
      if (progress_.aborted()) return false;
    }
  }

  // A reference: the vector must outlive the reader, which JXLReadStream ensures by keeping it for
  // the whole call.
  const std::vector<uint8_t>& data_;
  TIEBitmap& bitmap_;
  TIOParams& params_;
  TProgressRec& progress_;
  int64_t width_ = 0, height_ = 0;
  std::vector<uint8_t> exif_;
  // True while the decoder holds a buffer inside exif_. growBox and closeBox depend on it to know
  // whether the box is being kept.
  bool exifOpen_ = false;
};

}  // namespace

void JXLReadStream(TIEStream& Stream, TIEBitmap& Bitmap, TIOParams& IOParams, TProgressRec& Progress, bool Preview) {
  // The whole stream is read into memory because the decoder is given all its input at once.
  const auto data = readWholeStream(Stream, Progress);
  if (!data) return;
  JxlReader(*data, Bitmap, IOParams, Progress).read(Preview);
}

}  // namespace vm
