/*
 * Fills the registry rows of the built-in formats with the engine's own reader, writer,
 * pixel-format and probe functions, and marks the formats that hold several frames.
 * installBuiltinCodecs looks each row up by its format code and dereferences the result without a
 * check, so the registry must already hold a row for every code named here. Formats do not all get
 * the same set: CUR and HEIF get only a reader, ICO, PCX and TGA get a reader and a writer but no
 * pixel-format function, and RAW gets a reader and a probe but no writer.
 */
#include "io/builtin_codecs.h"

#include "io/codecs/bmp/bmp_format.h"
#include "io/codecs/pcx/pcx_format.h"
#include "io/codecs/tga/tga_format.h"
#include "io/codecs/jpeg/jpeg_format.h"
#include "io/codecs/png/png_format.h"
#include "io/codecs/gif/gif_format.h"
#include "io/codecs/pnm/pnm_format.h"
#include "io/codecs/tiff/tiff_codec.h"
#include "io/codecs/webp/webp_format.h"
#include "io/codecs/avif/avif_format.h"
#include "io/codecs/heif/heif_format.h"
#include "io/codecs/jxl/jxl_format.h"
#include "io/codecs/raw/raw_format.h"
#include "io/file_types.h"
#include "io/format_registry.h"

namespace vm {

void installBuiltinCodecs(FormatRegistry& registry) {
  auto& bmp = *registry.byCode(ioBMP);
  bmp.ReadFunction = BMPReadStream;
  bmp.WriteFunction = BMPWriteStream;
  bmp.WritesPixelFormat = BMPWritesPixelFormat;
  auto& ico = *registry.byCode(ioICO);
  ico.ReadFunction = ICOReadStream;
  ico.WriteFunction = ICOWriteStream;
  registry.byCode(ioCUR)->ReadFunction = CURReadStream;
  auto& pcx = *registry.byCode(ioPCX);
  pcx.ReadFunction = PCXReadStream;
  pcx.WriteFunction = PCXWriteStream;
  auto& tga = *registry.byCode(ioTGA);
  tga.ReadFunction = TGAReadStream;
  tga.WriteFunction = TGAWriteStream;

  auto& jpeg = *registry.byCode(ioJPEG);
  jpeg.ReadFunction = JPEGReadFunction;
  jpeg.WriteFunction = JPEGWriteFunction;
  jpeg.WritesPixelFormat = JPEGWritesPixelFormat;

  auto& gif = *registry.byCode(ioGIF);
  gif.ReadFunction = GIFReadStream;
  gif.WriteFunction = GIFWriteStream;
  gif.WritesPixelFormat = GIFWritesPixelFormat;
  // AnimatedImages is set only for GIF, WEBP, AVIF and JXL; every other row keeps whatever value
  // it already held.
  gif.AnimatedImages = true;

  auto& tiff = *registry.byCode(ioTIFF);
  tiff.ReadFunction = TIFFReadFunction;
  tiff.WriteFunction = TIFFWriteFunction;
  tiff.WritesPixelFormat = TIFFWritesPixelFormat;

  auto& pxm = *registry.byCode(ioPXM);
  pxm.ReadFunction = PXMReadStream;
  pxm.WriteFunction = PXMWriteStream;
  pxm.WritesPixelFormat = PXMWritesPixelFormat;

  auto& png = *registry.byCode(ioPNG);
  png.ReadFunction = PNGReadStream;
  png.WriteFunction = PNGWriteStream;
  png.WritesPixelFormat = PNGWritesPixelFormat;

  auto& webp = *registry.byCode(ioWEBP);
  webp.ReadFunction = WEBPReadStream;
  webp.WriteFunction = WEBPWriteStream;
  webp.WritesPixelFormat = WEBPWritesPixelFormat;
  webp.AnimatedImages = true;

  auto& avif = *registry.byCode(ioAVIF);
  avif.ReadFunction = AVIFReadStream;
  avif.WriteFunction = AVIFWriteStream;
  avif.WritesPixelFormat = AVIFWritesPixelFormat;
  avif.AnimatedImages = true;  // image sequences

  registry.byCode(ioHEIF)->ReadFunction = HEIFReadStream;

  auto& jxl = *registry.byCode(ioJXL);
  jxl.ReadFunction = JXLReadStream;
  jxl.WriteFunction = JXLWriteStream;
  jxl.WritesPixelFormat = JXLWritesPixelFormat;
  jxl.AnimatedImages = true;

  auto& raw = *registry.byCode(ioRAW);
  // RAW is the only format given a probe here; it takes the stream and the format being tried and
  // answers whether the data is of that format.
  raw.ReadFunction = RAWReadStream;
  raw.TryFunction = RAWTryStream;
}

}  // namespace vm
