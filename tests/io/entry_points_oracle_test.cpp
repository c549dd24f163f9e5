// The counting entry points against files ImageMagick writes: a three-frame GIF and a
// three-page TIFF give 3 from LoadFromFileGIF / LoadFromFileTIFF and their stream twins,
// whichever image is read.
#include <gtest/gtest.h>

#include "io/image_io.h"
#include "support/test_support.h"

namespace vm::test {
namespace {

struct CountCase {
  const char* file;
  int (TImageIO::*loadFile)(const std::filesystem::path&);
  int (TImageIO::*loadStream)(TIEStream&);
};

const CountCase kCases[] = {
    {"three.gif", &TImageIO::LoadFromFileGIF, &TImageIO::LoadFromStreamGIF},
    {"three.tif", &TImageIO::LoadFromFileTIFF, &TImageIO::LoadFromStreamTIFF},
};

TEST(EntryPointsOracle, CountingLoadsGiveTheImagesInTheFile) {
  ScratchDir dir;
  for (const CountCase& c : kCases) {
    SCOPED_TRACE(c.file);
    const auto path = dir / c.file;
    ASSERT_EQ(run({"/usr/bin/convert", "-size", "5x3", "xc:red", "xc:lime", "xc:blue", path.string()}).exitCode, 0);
    for (int index : {0, 2}) {
      TIEBitmap loaded;
      TImageIO io(&loaded);
      io.Params().SetImageIndex(index);
      EXPECT_EQ((io.*c.loadFile)(path), 3) << io.LastError();
      EXPECT_EQ(loaded.GetPixels(0, 0), index == 0 ? (TRGB{0, 0, 255}) : (TRGB{255, 0, 0}));
      TIEMemoryStream stream(readFile(path));
      EXPECT_EQ((io.*c.loadStream)(stream), 3) << io.LastError();
      EXPECT_EQ(io.Params().ImageIndex(), index);
    }
  }
}

}  // namespace
}  // namespace vm::test
