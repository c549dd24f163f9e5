// Reads HEIF files. The container is read from memory, the page's size is checked against the
// pixel budget (and the library's own limit set from it), then libheif decodes the image with
// its rotation, mirroring and cropping applied, to interleaved RGB(A) at 8 bits, or at the
// file's depth for NativePixelFormat.
#include <libheif/heif.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "image/checked_size.h"
#include "image/cicp_profile.h"
#include "image/global_settings.h"
#include "io/codecs/common/embedded_metadata.h"
#include "io/codecs/common/library_ptr.h"
#include "io/codecs/common/sample_rows.h"
#include "io/codecs/heif/heif_format.h"

namespace vm {
namespace {

using Handle = LibraryPtr<heif_image_handle, heif_image_handle_release>;

// The decoder's progress over its tiles, as a percentage of the load.
struct TileProgress {
  // Used by the decoder's progress callbacks.
  TProgressRec* progress;
  // Set by start_progress; while it is 0 no percentage is reported.
  int tiles = 0;
};

// Holds references only. libheif reads data_ without copying it, so the vector must outlive
// context_, which exists only during read().
class HeifReader {
 public:
  HeifReader(const std::vector<uint8_t>& data, TIEBitmap& bitmap, TIOParams& params, TProgressRec& progress)
      : data_(data), bitmap_(bitmap), params_(params), progress_(progress) {}

  void read(bool preview) {
    context_.reset(heif_context_alloc());
    if (!context_) return progress_.fail("the HEIF library cannot be used");
    // The library refuses wider or higher images itself; the budget's square root bounds both.
    const int64_t side = int64_t(std::sqrt(double(IEGlobalSettings().MaxImagePixels)));
    heif_context_set_maximum_image_size_limit(context_.get(), int(std::clamp<int64_t>(side, 1, 1 << 20)));
    if (!ok(heif_context_read_from_memory_without_copy(context_.get(), data_.data(), data_.size(), nullptr),
            "the HEIF container is damaged"))
      return;
    const std::vector<heif_item_id> pages = pageIds();
    if (pages.empty()) return progress_.fail("the HEIF file holds no image");
    const int index = params_.ImageIndex();
    if (index < 0 || index >= int(pages.size())) return progress_.fail("the HEIF file has no image " + std::to_string(index));
    Handle page = handle(pages[size_t(index)]);
    if (!page) return;
    describe(page.get(), int(pages.size()));
    // Without a thumbnail, or without GetThumbnail, the page itself is decoded. describe has
    // already reported the page's size.
    Handle source = params_.GetThumbnail ? thumbnail(page.get()) : nullptr;
    if (preview) return;
    const heif_image_handle* decoded = source ? source.get() : page.get();
    const int width = heif_image_handle_get_width(decoded), height = heif_image_handle_get_height(decoded);
    if (!withinPixelBudget(width, height)) return progress_.failOverLimit(width, height);
    if (!decode(decoded)) return;
    // The profile from describeColours is attached only after a successful decode.
    bitmap_.ColorProfile() = params_.InputICCProfile;
  }

 private:
  bool ok(heif_error error, const char* what) {
    if (error.code == heif_error_Ok) return true;
    progress_.fail(std::string(what) + " (" + (error.message ? error.message : "unknown error") + ")");
    return false;
  }

  // The primary image first, then the other top-level images in the file's order.
  std::vector<heif_item_id> pageIds() {
    const int count = heif_context_get_number_of_top_level_images(context_.get());
    if (count <= 0) return {};
    std::vector<heif_item_id> ids(static_cast<size_t>(count));
    // Trimmed to the number of IDs the library actually wrote.
    ids.resize(size_t(heif_context_get_list_of_top_level_image_IDs(context_.get(), ids.data(), count)));
    heif_item_id primary = 0;
    if (heif_context_get_primary_image_ID(context_.get(), &primary).code == heif_error_Ok) {
      const auto at = std::find(ids.begin(), ids.end(), primary);
      // The primary moves to the front and the others keep their order. Example: [5, 7, 9] with
      // primary 9 gives [9, 5, 7].
      if (at != ids.end()) std::rotate(ids.begin(), at, at + 1);
    }
    return ids;
  }

  Handle handle(heif_item_id id) {
    heif_image_handle* h = nullptr;
    if (!ok(heif_context_get_image_handle(context_.get(), id, &h), "the HEIF image cannot be found")) return nullptr;
    return Handle(h);
  }

  Handle thumbnail(heif_image_handle* page) {
    heif_item_id id = 0;
    // Only the first thumbnail is used.
    if (heif_image_handle_get_list_of_thumbnail_IDs(page, &id, 1) != 1) return nullptr;
    heif_image_handle* h = nullptr;
    if (heif_image_handle_get_thumbnail(page, id, &h).code != heif_error_Ok) return nullptr;
    return Handle(h);
  }

  void describe(heif_image_handle* page, int pages) {
    const bool alpha = heif_image_handle_has_alpha_channel(page);
    params_.Width = params_.OriginalWidth = heif_image_handle_get_width(page);
    params_.Height = params_.OriginalHeight = heif_image_handle_get_height(page);
    // Any value below 1 from the library becomes 1.
    params_.BitsPerSample = std::max(1, heif_image_handle_get_luma_bits_per_pixel(page));
    params_.SamplesPerPixel = alpha ? 4 : 3;
    params_.SetImageCount(pages);
    params_.SetDpiX(IEGlobalSettings().DefaultDPIX);
    params_.SetDpiY(IEGlobalSettings().DefaultDPIY);
    // The output is never palette-based, so no colour map is reported.
    params_.ColorMap.clear();
    describeColours(page);
    if (params_.GetMetaData) readExif(page);
    // The container's transformations, which libheif applies, turn the picture upright.
    params_.EXIF_Orientation = 1;
  }

  void describeColours(heif_image_handle* page) {
    params_.InputICCProfile.Clear();
    const size_t iccSize = heif_image_handle_get_raw_color_profile_size(page);
    // An ICC profile of 1 byte to 4 MiB takes precedence. Once one is present, CICP is not tried
    // even if reading the profile fails; a larger profile falls through to CICP.
    if (iccSize > 0 && iccSize <= (size_t(4) << 20)) {
      std::vector<uint8_t> icc(iccSize);
      if (heif_image_handle_get_raw_color_profile(page, icc.data()).code == heif_error_Ok) takeICCProfile(icc, params_);
      return;
    }
    heif_color_profile_nclx* nclx = nullptr;
    if (heif_image_handle_get_nclx_color_profile(page, &nclx).code != heif_error_Ok || !nclx) return;
    const auto profile = CICPProfileBytes(nclx->color_primaries, nclx->transfer_characteristics);
    // Freed right after its two fields are read.
    heif_nclx_color_profile_free(nclx);
    if (!profile.empty()) params_.InputICCProfile.LoadFromBuffer(profile);
  }

  void readExif(heif_image_handle* page) {
    heif_item_id id = 0;
    // Only the first Exif block is read, and only up to 1 MiB.
    if (heif_image_handle_get_list_of_metadata_block_IDs(page, "Exif", &id, 1) != 1) return;
    const size_t size = heif_image_handle_get_metadata_size(page, id);
    if (size == 0 || size > (size_t(1) << 20)) return;
    std::vector<uint8_t> exif(size);
    if (heif_image_handle_get_metadata(page, id, exif.data()).code == heif_error_Ok) takeExifBlock(exif, params_);
  }

  bool decode(const heif_image_handle* source) {
    const bool alpha = heif_image_handle_has_alpha_channel(source);
    const int bits = heif_image_handle_get_luma_bits_per_pixel(source);
    // More than 8 bits are kept only for NativePixelFormat; otherwise the library reduces samples
    // to 8 bits.
    const bool deep = params_.NativePixelFormat && bits > 8;
    const heif_chroma chroma = deep ? (alpha ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RRGGBB_LE)
                                    : (alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB);
    const LibraryPtr<heif_decoding_options, heif_decoding_options_free> options(heif_decoding_options_alloc());
    if (!options) return failWith("the HEIF library cannot be used");
    TileProgress tiles{&progress_};
    // The lambdas capture nothing, so they convert to the library's C callbacks. Example: 30 of 60
    // tiles reports 45, and completion reports 90.
    options->start_progress = [](heif_progress_step, int max, void* user) { static_cast<TileProgress*>(user)->tiles = max; };
    options->on_progress = [](heif_progress_step, int done, void* user) {
      const auto* t = static_cast<TileProgress*>(user);
      if (t->tiles > 0) t->progress->report(int(int64_t(done) * 90 / t->tiles));
    };
    options->progress_user_data = &tiles;
    options->convert_hdr_to_8bit = !deep;
    heif_image* raw = nullptr;
    if (!ok(heif_decode_image(source, &raw, heif_colorspace_RGB, chroma, options.get()), "the HEIF image data are damaged"))
      return false;
    const LibraryPtr<heif_image, heif_image_release> image(raw);
    // An abort is noticed only after the whole image is decoded.
    if (progress_.aborted()) return false;

    int stride = 0;
    const uint8_t* pixels = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    const int width = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int height = heif_image_get_height(image.get(), heif_channel_interleaved);
    const int range = heif_image_get_bits_per_pixel_range(image.get(), heif_channel_interleaved);
    const SampleLayout layout{deep ? SampleLayout::Type::U16 : SampleLayout::Type::U8, alpha ? 4 : 3, deep ? range : 8, false};
    // The stride must cover one row of pixelBytes() per pixel, and deep samples must use 9 to 16
    // bits.
    if (!pixels || width <= 0 || height <= 0 || stride < 0 || uint64_t(stride) < uint64_t(width) * layout.pixelBytes() ||
        (deep && (range <= 8 || range > 16)))
      return failWith("the HEIF decoder gave an unexpected picture");
    if (!bitmap_.Allocate(width, height, bitmapFormatFor(layout, params_.NativePixelFormat))) {
      progress_.failOverLimit(width, height);
      return false;
    }
    SampleRowWriter writer(bitmap_, layout);
    // The offset is computed in 64 bits, so large stride x height products do not overflow int.
    for (int y = 0; y < height; ++y) writer.store(y, pixels + int64_t(stride) * y);
    // The decoded size replaces describe's when a thumbnail was decoded.
    params_.Width = width;
    params_.Height = height;
    return true;
  }

  bool failWith(const char* why) {
    progress_.fail(why);
    return false;
  }

  const std::vector<uint8_t>& data_;
  TIEBitmap& bitmap_;
  TIOParams& params_;
  TProgressRec& progress_;
  LibraryPtr<heif_context, heif_context_free> context_;
};

}  // namespace

void HEIFReadStream(TIEStream& Stream, TIEBitmap& Bitmap, TIOParams& IOParams, TProgressRec& Progress, bool Preview) {
  // The whole file is read into memory because libheif parses from a buffer. The vector lives
  // until the reader finishes.
  const auto data = readWholeStream(Stream, Progress);
  if (!data) return;
  HeifReader(*data, Bitmap, IOParams, Progress).read(Preview);
}

}  // namespace vm
