// Reads WebP files. A still image without alpha is decoded straight into the bitmap's rows
// (blue, green, red, as ie24RGB stores them); one with alpha through a buffer split into the
// colours and the alpha plane. The incremental decoder is shown the file in growing steps, so
// that progress is reported and an abort is honoured between them. Animations are composed by the
// library's animation decoder up to the frame asked for.
#include <webp/decode.h>
#include <webp/demux.h>

#include <algorithm>
#include <memory>
#include <string>

#include "image/checked_size.h"
#include "image/global_settings.h"
#include "io/codecs/common/embedded_metadata.h"
#include "io/codecs/common/frame_delay.h"
#include "io/codecs/common/library_ptr.h"
#include "io/codecs/common/sample_rows.h"
#include "io/codecs/webp/webp_format.h"

namespace vm {
namespace {

constexpr size_t kFeedStep = size_t(256) << 10;

// A decoder configuration whose output buffer is freed with it (after the decoder that fills it).
struct DecoderConfig {
  WebPDecoderConfig config;
  bool ready = WebPInitDecoderConfig(&config) != 0;
  ~DecoderConfig() {
    if (ready) WebPFreeDecBuffer(&config.output);
  }
};

class WebPReader {
 public:
  WebPReader(const std::vector<uint8_t>& data, TIEBitmap& bitmap, TIOParams& params, TProgressRec& progress)
      : data_(data), bitmap_(bitmap), params_(params), progress_(progress) {}

  void read(bool preview) {
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(data_.data(), data_.size(), &features) != VP8_STATUS_OK)
      return progress_.fail("not a WebP image, or its header is damaged");
    const WebPData whole{data_.data(), data_.size()};
    demux_.reset(WebPDemux(&whole));
    if (!demux_) return progress_.fail("the WebP container is damaged");
    const int width = int(WebPDemuxGetI(demux_.get(), WEBP_FF_CANVAS_WIDTH));
    const int height = int(WebPDemuxGetI(demux_.get(), WEBP_FF_CANVAS_HEIGHT));
    const int frames = int(WebPDemuxGetI(demux_.get(), WEBP_FF_FRAME_COUNT));
    if (width <= 0 || height <= 0 || frames <= 0) return progress_.fail("the WebP file holds no image");
    const int index = params_.ImageIndex();
    if (index < 0 || index >= frames) return progress_.fail("the WebP file has no image " + std::to_string(index));
    // An animation's canvas is transparent where no frame has covered it yet.
    hasAlpha_ = features.has_alpha != 0 || features.has_animation != 0;
    describe(width, height, frames, features);
    if (preview) return;
    if (!withinPixelBudget(width, height)) return progress_.failOverLimit(width, height);
    if (!bitmap_.Allocate(width, height, ie24RGB)) return progress_.failOverLimit(width, height);
    const bool decoded = features.has_animation ? decodeAnimation(index) : decodeStill();
    if (!decoded) return;
    bitmap_.ColorProfile() = params_.InputICCProfile;
    if (wantsUpright(params_) && params_.EXIF_HasEXIFData)
      turnUpright(bitmap_, params_.EXIF_Orientation, params_, progress_);
  }

 private:
  void describe(int width, int height, int frames, const WebPBitstreamFeatures& features) {
    params_.Width = params_.OriginalWidth = params_.GIF_WinWidth = width;
    params_.Height = params_.OriginalHeight = params_.GIF_WinHeight = height;
    params_.BitsPerSample = 8;
    params_.SamplesPerPixel = hasAlpha_ ? 4 : 3;
    params_.SetImageCount(frames);
    params_.SetDpiX(IEGlobalSettings().DefaultDPIX);
    params_.SetDpiY(IEGlobalSettings().DefaultDPIY);
    params_.ColorMap.clear();
    params_.WEBP_Animated = features.has_animation != 0;
    params_.WEBP_LoopCount = int(WebPDemuxGetI(demux_.get(), WEBP_FF_LOOP_COUNT));
    params_.WEBP_Lossless = features.format == 2;
    WebPIterator frame;
    if (WebPDemuxGetFrame(demux_.get(), params_.ImageIndex() + 1, &frame)) {
      params_.GIF_DelayTime = features.has_animation ? gifDelayOfMilliseconds(frame.duration) : 0;
      WebPDemuxReleaseIterator(&frame);
    }
    params_.InputICCProfile.Clear();
    if (const auto icc = chunk("ICCP"); !icc.empty()) takeICCProfile(icc, params_);
    if (const auto exif = chunk("EXIF"); !exif.empty() && params_.GetMetaData) takeExifBlock(exif, params_);
  }

  std::span<const uint8_t> chunk(const char* fourcc) {
    WebPChunkIterator it;
    if (!WebPDemuxGetChunk(demux_.get(), fourcc, 1, &it)) return {};
    const std::span<const uint8_t> bytes(it.chunk.bytes, it.chunk.size);
    WebPDemuxReleaseChunkIterator(&it);  // the bytes stay: they are the file's own
    return bytes;
  }

  bool decodeStill() {
    DecoderConfig buffer;
    if (!buffer.ready) return failWith("the WebP library cannot be used");
    WebPDecoderConfig& config = buffer.config;
    config.options.use_threads = 1;
    WebPDecBuffer& out = config.output;
    const RowBlock rows = rowBlockOf(bitmap_);
    if (hasAlpha_) {
      out.colorspace = MODE_BGRA;
    } else {
      // Straight into the bitmap: the block from its lowest row, flipped when stored bottom up.
      out.colorspace = MODE_BGR;
      out.is_external_memory = 1;
      const int64_t stride = rows.stride < 0 ? -rows.stride : rows.stride;
      out.u.RGBA.rgba = rows.stride < 0 ? bitmap_.Scanline(bitmap_.Height() - 1) : rows.top;
      out.u.RGBA.stride = int(stride);
      out.u.RGBA.size = size_t(stride) * size_t(bitmap_.Height());
      config.options.flip = rows.stride < 0;
    }
    const LibraryPtr<WebPIDecoder, WebPIDelete> decoder(WebPIDecode(nullptr, 0, &config));
    if (!decoder) return failWith("the WebP decoder cannot start");
    VP8StatusCode status = VP8_STATUS_SUSPENDED;
    // The whole file is in memory: each step shows the decoder more of it, never a copy.
    for (size_t seen = 0; seen < data_.size() && status == VP8_STATUS_SUSPENDED;) {
      seen = std::min(data_.size(), seen + kFeedStep);
      status = WebPIUpdate(decoder.get(), data_.data(), seen);
      int decodedRows = 0;
      WebPIDecGetRGB(decoder.get(), &decodedRows, nullptr, nullptr, nullptr);
      progress_.report(int(int64_t(decodedRows) * 100 / bitmap_.Height()));
      if (progress_.aborted()) return false;
    }
    if (status != VP8_STATUS_OK)
      return failWith(status == VP8_STATUS_SUSPENDED ? "the WebP data end early" : "the WebP data are damaged");
    if (hasAlpha_) {
      SampleRowWriter writer(bitmap_, SampleLayout{SampleLayout::Type::U8, 4, 8, true});
      for (int y = 0; y < bitmap_.Height(); ++y) writer.store(y, out.u.RGBA.rgba + int64_t(y) * out.u.RGBA.stride);
    }
    return true;
  }

  bool decodeAnimation(int index) {
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options)) return failWith("the WebP library cannot be used");
    options.color_mode = MODE_BGRA;
    options.use_threads = 1;
    const WebPData whole{data_.data(), data_.size()};
    const LibraryPtr<WebPAnimDecoder, WebPAnimDecoderDelete> animation(WebPAnimDecoderNew(&whole, &options));
    if (!animation) return failWith("the WebP animation is damaged");
    progress_.startUnits(index + 1);
    uint8_t* canvas = nullptr;
    for (int k = 0; k <= index; ++k) {
      int timestamp = 0;
      if (!WebPAnimDecoderGetNext(animation.get(), &canvas, &timestamp) || !canvas)
        return failWith("frame " + std::to_string(k) + " of the WebP animation is damaged");
      progress_.advance();
      if (progress_.aborted()) return false;
    }
    // The canvas keeps the transparency of what no frame has covered yet.
    SampleRowWriter writer(bitmap_, SampleLayout{SampleLayout::Type::U8, 4, 8, true});
    const size_t stride = size_t(bitmap_.Width()) * 4;
    for (int y = 0; y < bitmap_.Height(); ++y) writer.store(y, canvas + stride * size_t(y));
    return true;
  }

  bool failWith(const std::string& why) {
    progress_.fail(why);
    return false;
  }

  const std::vector<uint8_t>& data_;
  TIEBitmap& bitmap_;
  TIOParams& params_;
  TProgressRec& progress_;
  LibraryPtr<WebPDemuxer, WebPDemuxDelete> demux_;
  bool hasAlpha_ = false;
};

}  // namespace

void WEBPReadStream(TIEStream& Stream, TIEBitmap& Bitmap, TIOParams& IOParams, TProgressRec& Progress, bool Preview) {
  const auto data = readWholeStream(Stream, Progress);
  if (!data) return;
  WebPReader(*data, Bitmap, IOParams, Progress).read(Preview);
}

}  // namespace vm
