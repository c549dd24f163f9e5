// Load dispatch: which reader runs for LoadFromFile (both forms), LoadFromFileAuto,
// LoadFromFileFormat, the stream loads and ParamsFromFile; what a failed load leaves; and
// progress, which ends with 100 and OnFinishWork on every path.
#include <gtest/gtest.h>

#include "fake_format.h"
#include "image/exception.h"
#include "io/file_types.h"
#include "io/image_io.h"
#include "support/test_support.h"

namespace vm::test {
namespace {

// A binary greymap, 3 pixels wide and 2 high, maxval 255, with six pixel bytes 1 to 6.
const std::string kPnm = "P5 3 2 255\n\x01\x02\x03\x04\x05\x06";

// An engine on its own bitmap that records the progress it reports.
struct Recorder {
  TIEBitmap bitmap;
  TImageIO io{&bitmap};
  std::vector<int> progress;
  int finishes = 0;
  bool finishedAfterLastProgress = false;

  Recorder() {
    io.OnProgress = [this](void* sender, int per) {
      // Every event must name this engine as its sender.
      EXPECT_EQ(sender, &io);
      progress.push_back(per);
    };
    io.OnFinishWork = [this](void* sender) {
      EXPECT_EQ(sender, &io);
      ++finishes;
      // Recomputed on each finish, so it reflects the last one: progress must already be at 100.
      finishedAfterLastProgress = !progress.empty() && progress.back() == 100;
    };
  }
  // Progress rose to 100 and the work finished exactly once, after it.
  void expectFinishedOnce() const {
    EXPECT_EQ(finishes, 1);
    EXPECT_TRUE(finishedAfterLastProgress);
    // Progress never drops back; this only holds for a recorder that ran a single load.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  }
};

class Load : public ::testing::Test {
 protected:
  // Registers the fake row before any test body loads, so auto-detection can pick it.
  void SetUp() override { fakeFormat(); }
  std::filesystem::path file(const std::string& name, const std::string& content) {
    writeFile(dir / name, content);
    return dir / name;
  }
  ScratchDir dir;
};

TEST_F(Load, AutoDetectsTheContentWhateverTheExtension) {
  Recorder r;
  ASSERT_TRUE(r.io.LoadFromFileAuto(file("photo.png", kPnm))) << r.io.LastError();
  // The content picks the reader, not the .png name.
  EXPECT_EQ(r.io.Params().FileType, ioPXM);
  EXPECT_EQ(r.io.Params().FileName, dir / "photo.png");
  EXPECT_EQ(r.bitmap.Width(), 3);
  EXPECT_FALSE(r.io.Aborting());
  EXPECT_FALSE(r.bitmap.Modified());
  r.expectFinishedOnce();
  // Two rows give one report per row: after row 1 of 2, 50.
  EXPECT_EQ(r.progress.front(), 50) << "one report per row";
}

TEST_F(Load, ByExtensionFallsBackToTheContentOnlyWhenAsked) {
  const auto path = file("photo.png", kPnm);
  Recorder strict;
  // Strict mode tries only the PNG reader chosen by the name, which refuses the greymap.
  EXPECT_FALSE(strict.io.LoadFromFile(path, false));
  EXPECT_TRUE(strict.bitmap.IsEmpty());
  Recorder lenient;
  EXPECT_TRUE(lenient.io.LoadFromFile(path, true)) << lenient.io.LastError();
  EXPECT_EQ(lenient.io.Params().FileType, ioPXM);
  // Two finishes, so a recorder like this one can't use expectFinishedOnce.
  EXPECT_EQ(lenient.finishes, 2) << "the PNG attempt and the anymap read each finish";

  Recorder unknown;
  EXPECT_FALSE(unknown.io.LoadFromFile(file("notes.xyz", "plain text"), true));
  unknown.expectFinishedOnce();
}

TEST_F(Load, AReaderThatFailsLeavesThePreviousImage) {
  Recorder r;
  ASSERT_TRUE(r.io.LoadFromFileAuto(file("good.pgm", kPnm)));
  // Text named .ppm: the extension picks the anymap reader, which refuses it.
  EXPECT_FALSE(r.io.LoadFromFileAuto(file("bad.ppm", "not an image at all")));
  EXPECT_TRUE(r.io.Aborting());
  EXPECT_FALSE(r.io.LastError().empty());
  // The earlier 3-pixel image and its file type stay in place after the failure.
  EXPECT_EQ(r.bitmap.Width(), 3);
  EXPECT_EQ(r.io.Params().FileType, ioPXM);
}

TEST_F(Load, NothingToReadIsAQuietFailure) {
  Recorder r;
  EXPECT_FALSE(r.io.LoadFromFileAuto(dir / "missing.ppm"));
  EXPECT_FALSE(r.io.LoadFromFileAuto(""));
  EXPECT_FALSE(r.io.LoadFromFile(file("unknown", "???"), 0));
  EXPECT_FALSE(r.io.LoadFromFile("https://example.com/a.ppm", 0));
  // A missing file, an empty name, a name without an extension and a URL each fail without an
  // error, yet each still finishes once.
  EXPECT_EQ(r.finishes, 4);
  // Code 0 returns before any work starts, so the finish count stays at four.
  EXPECT_FALSE(r.io.LoadFromFileFormat(file("zero.ppm", kPnm), ioUnknown)) << "code 0 does nothing";
  EXPECT_EQ(r.finishes, 4);
  EXPECT_TRUE(r.bitmap.IsEmpty());

  TImageIO detached;
  EXPECT_FALSE(detached.LoadFromFileAuto(file("any.pgm", kPnm))) << "no bitmap to read into";
}

TEST_F(Load, AFileTheEntryPointCannotOpenRaisesWithAbortingSet) {
  Recorder r;
  try {
    // Unlike LoadFromFileAuto above, this form raises for a missing file.
    r.io.LoadFromFile(dir / "missing.ppm", true);
    FAIL() << "no error raised";
  } catch (const EIEException& e) {
    EXPECT_NE(std::string(e.what()).find("Cannot open file \"" + (dir / "missing.ppm").string() + "\""), std::string::npos)
        << e.what();
  }
  EXPECT_TRUE(r.io.Aborting());
  EXPECT_EQ(r.finishes, 1) << "the finish step runs before the error leaves";
}

TEST_F(Load, WithAGivenFormatIgnoresTheContent) {
  Recorder r;
  // The greymap content is never probed: no reader for JP2, and the fake reader refuses data
  // without its magic.
  EXPECT_FALSE(r.io.LoadFromFileFormat(file("a.pgm", kPnm), ioJP2)) << "no reader for that format";
  EXPECT_FALSE(r.io.LoadFromFileFormat(file("b.pgm", kPnm), ioFakeFormat));
  EXPECT_TRUE(r.io.LoadFromFileFormat(file("c.bin", kPnm), ioPXM));
  EXPECT_EQ(r.finishes, 3);
}

TEST_F(Load, OutsideFormatsAreReadThroughTheirFunctions) {
  Recorder r;
  fakeFormat().readerDpi = 0;
  // The fake header gives width 2 and height 1, then pixels 7 and 8, so pixel (1,0) is 8.
  ASSERT_TRUE(r.io.LoadFromFileAuto(file("a.vmt", std::string("VMT\x02\x01\x07\x08", 7))));
  EXPECT_EQ(r.io.Params().FileType, ioFakeFormat);
  EXPECT_EQ(r.bitmap.GetPixels_ie8(1, 0), 8);
  EXPECT_EQ(r.io.Params().DpiX(), 300) << "a resolution below 2 becomes the default";
  fakeFormat().readerDpi = 72;
  ASSERT_TRUE(r.io.LoadFromFileAuto(file("b.vmt2", std::string("VMT\x01\x01\x09", 6))));
  EXPECT_EQ(r.io.Params().DpiY(), 72);
  // The switch is shared by the whole program, so it is put back for later tests.
  fakeFormat().readerDpi = 0;
}

TEST_F(Load, DropsTheOldAlphaPlaneAndColourDescription) {
  Recorder r;
  r.bitmap.Allocate(2, 2, ie24RGB);
  r.bitmap.AlphaFill(0);
  // A profile and a PNG gamma are set so the test can see that the load drops both.
  r.bitmap.ColorProfile().LoadFromBuffer(std::vector<uint8_t>(200, 1));
  r.bitmap.ColorProfile().PNGChunks().Gamma = 1.0;
  ASSERT_TRUE(r.io.LoadFromFileAuto(file("a.pgm", kPnm)));
  EXPECT_FALSE(r.bitmap.HasAlphaChannel());
  EXPECT_EQ(r.bitmap.ColorProfile(), TIEICC()) << "a format without profiles means sRGB";
}

TEST_F(Load, StreamsAreReadFromTheirPosition) {
  Recorder r;
  std::string bytes = "JUNK" + kPnm;
  TIEMemoryStream stream(std::vector<uint8_t>(bytes.begin(), bytes.end()));
  // Skips the four junk bytes; the load has to start at the current position, not at the start of
  // the stream.
  stream.Seek(4);
  r.io.Params().FileName = "stale";
  ASSERT_TRUE(r.io.LoadFromStream(stream)) << r.io.LastError();
  // The last pixel, value 6, shows every row was read from the offset.
  EXPECT_EQ(r.bitmap.GetPixels_ie24RGB(2, 1).g, 6);
  // A stream load clears a file name left from before.
  EXPECT_TRUE(r.io.Params().FileName.empty());
  r.expectFinishedOnce();

  TIEMemoryStream text(std::vector<uint8_t>{'a', 'b', 'c'});
  EXPECT_FALSE(r.io.LoadFromStream(text));
  EXPECT_FALSE(r.io.LoadFromStreamFormat(text, ioUnknown));
}

TEST_F(Load, ParamsFromFileReadsTheHeaderOnly) {
  Recorder r;
  r.bitmap.Allocate(9, 9, ie8g);
  ASSERT_TRUE(r.io.ParamsFromFile(file("a.pgm", kPnm)));
  EXPECT_EQ(r.io.Params().Width, 3);
  EXPECT_EQ(r.io.Params().Height, 2);
  EXPECT_EQ(r.io.Params().FileType, ioPXM);
  // The header read fills params only; the 9 by 9 bitmap keeps its size.
  EXPECT_EQ(r.bitmap.Width(), 9) << "the bitmap is not touched";
  ASSERT_TRUE(r.io.ParamsFromFile(file("b.ppm", kPnm), true));
  // With true, a .ppm name holding greymap data passes, while the same data under .txt fail.
  EXPECT_FALSE(r.io.ParamsFromFile(file("c.txt", kPnm), true));
}

TEST_F(Load, AnAbortFromTheProgressHandlerStopsTheReader) {
  Recorder r;
  r.io.OnProgress = [&](void*, int per) {
    r.progress.push_back(per);
    // Aborting on every report below 100 stops the 50-row reader after its first row.
    if (per < 100) r.io.SetAborting(true);
  };
  std::string tall = "P5 1 50 255\n" + std::string(50, '\x10');
  EXPECT_FALSE(r.io.LoadFromFileAuto(file("tall.pgm", tall)));
  // Two reports: the first row's, then the 100 sent on finishing even though the load failed.
  EXPECT_EQ(r.progress.size(), 2u) << "one row, then the finish";
  EXPECT_EQ(r.progress.back(), 100);
}

}  // namespace
}  // namespace vm::test
