// Writers embed a colour profile only in files whose colours it can describe: a grey profile
// in grey files, RGB in colour (and palette) files, CMYK in CMYK files; a profile of another
// kind (CMYK of a file the engine read as RGB, say) is left out and the file is still written.
#include <gtest/gtest.h>

#include "io/file_types.h"
#include "io/image_io.h"
#include "support/color_test_support.h"
#include "support/test_support.h"

namespace vm::test {
namespace {

enum class Output { Grey, RGB, CMYK };

void chooseOutput(TIOParams& p, int format, Output output) {
  if (format == ioJPEG)
    p.JPEG_ColorSpace = output == Output::Grey ? ioJPEG_GRAYLEV : output == Output::CMYK ? ioJPEG_CMYK : ioJPEG_YCbCr;
  if (format == ioTIFF)
    p.TIFF_PhotometInterpret = output == Output::Grey ? ioTIFF_BLACKISZERO : output == Output::CMYK ? ioTIFF_CMYK : ioTIFF_RGB;
  p.SamplesPerPixel = output == Output::Grey ? 1 : 3;  // TIFF makes CMYK from three samples of RGB
  p.BitsPerSample = 8;
}

// The profile that a save with `profile` leaves in the file, as our reader finds it.
std::vector<uint8_t> profileWritten(int format, Output output, const std::vector<uint8_t>& profile) {
  TIEBitmap bitmap = output == Output::Grey ? noiseBitmap(6, 4, ie8g) : noiseBitmap(6, 4, ie24RGB);
  TImageIO io(&bitmap);
  chooseOutput(io.Params(), format, output);
  io.Params().InputICCProfile.LoadFromBuffer(profile);
  TIEMemoryStream stream;
  EXPECT_TRUE(io.SaveToStream(stream, format)) << io.LastError();
  TIEBitmap back;
  TImageIO reader(&back);
  TIEMemoryStream written(stream.TakeData());
  EXPECT_TRUE(reader.LoadFromStream(written, format)) << reader.LastError();
  return reader.Params().InputICCProfile.Raw();
}

TEST(ProfileFit, WritersEmbedOnlyProfilesOfTheFilesColours) {
  const auto rgb = wideRGBProfile(), grey = greyProfile(2.2), cmyk = withHeaderField(rgb, 16, "CMYK");
  struct Case {
    int format;
    Output output;
    const std::vector<uint8_t>& profile;
    bool written;
  } cases[] = {
      {ioJPEG, Output::RGB, rgb, true},    {ioJPEG, Output::RGB, cmyk, false},  {ioJPEG, Output::RGB, grey, false},
      {ioJPEG, Output::Grey, grey, true},  {ioJPEG, Output::Grey, rgb, false},  {ioJPEG, Output::CMYK, cmyk, true},
      {ioJPEG, Output::CMYK, rgb, false},  {ioTIFF, Output::RGB, rgb, true},    {ioTIFF, Output::RGB, cmyk, false},
      {ioTIFF, Output::Grey, grey, true},  {ioTIFF, Output::Grey, rgb, false},  {ioTIFF, Output::CMYK, cmyk, true},
      {ioTIFF, Output::CMYK, grey, false}, {ioPNG, Output::RGB, rgb, true},     {ioPNG, Output::RGB, cmyk, false},
      {ioPNG, Output::Grey, grey, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "format " << c.format << ", output " << int(c.output) << ", profile of "
                                    << std::string(c.profile.begin() + 16, c.profile.begin() + 20));
    EXPECT_EQ(profileWritten(c.format, c.output, c.profile), c.written ? c.profile : std::vector<uint8_t>{});
  }
}

}  // namespace
}  // namespace vm::test
