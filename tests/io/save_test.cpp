// Save dispatch and the safe save: the writer is picked by the name's extension, and a save
// that fails, raises, is aborted or is killed leaves the old file as it was and no temporary
// file beside it; a successful save keeps the file's permissions and its links.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "fake_format.h"
#include "image/exception.h"
#include "io/file_types.h"
#include "io/image_io.h"
#include "support/test_support.h"

namespace vm::test {
namespace {

// SetUp puts the shared fake writer into its working mode, and TearDown does so again. A failure
// mode set by one test therefore cannot reach later tests that share fakeFormat().
class Save : public ::testing::Test {
 protected:
  void SetUp() override {
    fakeFormat().writer = FakeWriterMode::Works;
    // A 6 by 40 grey image, so a one-byte-per-pixel writer has 240 pixel bytes to write.
    bitmap.Assign(noiseBitmap(6, 40, ie8g, 4));
  }
  void TearDown() override { fakeFormat().writer = FakeWriterMode::Works; }

  // The names in the folder: after any save, only the files the test put there and the target.
  std::vector<std::string> names() const {
    std::vector<std::string> list;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) list.push_back(e.path().filename().string());
    // Sorting makes the comparisons independent of the order the directory is iterated in.
    std::sort(list.begin(), list.end());
    return list;
  }

  ScratchDir dir;
  TIEBitmap bitmap;
  TImageIO io{&bitmap};
};

TEST_F(Save, PicksTheWriterByExtension) {
  int finishes = 0;
  int last = -1;
  io.OnProgress = [&](void*, int per) { last = per; };
  io.OnFinishWork = [&](void*) { ++finishes; };
  // The extension is matched without case ("PGM"). A successful save records FileType and
  // FileName, finishes once and reports 100 as its last progress.
  ASSERT_TRUE(io.SaveToFile(dir / "out.PGM")) << io.LastError();
  EXPECT_EQ(io.Params().FileType, ioPXM);
  EXPECT_EQ(io.Params().FileName, dir / "out.PGM");
  EXPECT_EQ(finishes, 1);
  EXPECT_EQ(last, 100);
  EXPECT_EQ(bitmap.PixelFormat(), ie8g) << "the caller's bitmap is not converted";

  ASSERT_TRUE(io.SaveToFile(dir / "out.vmt")) << "a format added from outside, by its extension";
  EXPECT_EQ(io.Params().FileType, ioFakeFormat);
  // The fake format's file is 5 bytes longer than one byte per pixel: 5 + 6 * 40 = 245.
  EXPECT_EQ(readFile(dir / "out.vmt").size(), 5u + 6 * 40);
  // An explicit format overrides the name, so "forced.bin" is written as PXM and starts with 'P'.
  ASSERT_TRUE(io.SaveToFile(dir / "forced.bin", ioPXM));
  EXPECT_EQ(readFile(dir / "forced.bin")[0], 'P');
  // Only the three targets remain, with no temporary file beside them.
  EXPECT_EQ(names(), (std::vector<std::string>{"forced.bin", "out.PGM", "out.vmt"}));
}

TEST_F(Save, WritesNothingWithoutAWriter) {
  int finishes = 0;
  io.OnFinishWork = [&](void*) { ++finishes; };
  // An unknown extension, ".cur" and ".wmf" (both in the save table but with no writer), no
  // extension and an empty path. Each must return false, set Aborting and create nothing.
  for (const char* name : {"out.xyz", "out.cur", "out.wmf", "noextension", ""}) {
    // An empty name becomes an empty path, because dir / "" would name the folder itself.
    EXPECT_FALSE(io.SaveToFile(name[0] ? dir / name : std::filesystem::path())) << name;
    EXPECT_TRUE(io.Aborting());
  }
  EXPECT_TRUE(names().empty());
  // A refused save never reaches the finish step.
  EXPECT_EQ(finishes, 0);
  TIEBitmap empty;
  TImageIO nothing(&empty);
  // A bitmap with no pixels is refused before any file is made.
  EXPECT_FALSE(nothing.SaveToFile(dir / "empty.ppm"));
  EXPECT_TRUE(names().empty());
}

TEST_F(Save, AFailedWriterLeavesTheOldFile) {
  writeFile(dir / "keep.vmt", std::string("old contents"));
  // The writer fails partway. Its message becomes LastError, and the old twelve bytes survive
  // untouched.
  fakeFormat().writer = FakeWriterMode::FailsMidway;
  EXPECT_FALSE(io.SaveToFile(dir / "keep.vmt"));
  EXPECT_EQ(io.LastError(), "the disk is full");
  EXPECT_EQ(readFile(dir / "keep.vmt"), std::vector<uint8_t>({'o', 'l', 'd', ' ', 'c', 'o', 'n', 't', 'e', 'n', 't', 's'}));
  EXPECT_EQ(names(), (std::vector<std::string>{"keep.vmt"}));
}

TEST_F(Save, AWriterThatRaisesLeavesTheOldFile) {
  writeFile(dir / "keep.vmt", std::string("old"));
  fakeFormat().writer = FakeWriterMode::ThrowsMidway;
  int finishes = 0;
  io.OnFinishWork = [&](void*) { ++finishes; };
  // The writer's own exception type reaches the caller unchanged.
  EXPECT_THROW(io.SaveToFile(dir / "keep.vmt"), std::runtime_error);
  EXPECT_EQ(finishes, 1) << "the finish step runs before the error leaves";
  EXPECT_EQ(readFile(dir / "keep.vmt").size(), 3u);
  EXPECT_EQ(names(), (std::vector<std::string>{"keep.vmt"}));
}

TEST_F(Save, AnAbortFromTheProgressHandlerLeavesTheOldFile) {
  writeFile(dir / "keep.pgm", std::string("old"));
  io.OnProgress = [&](void*, int per) {
    // Setting Aborting from the progress handler at 50 makes the save return false and keeps the
    // three old bytes.
    if (per == 50) io.SetAborting(true);
  };
  EXPECT_FALSE(io.SaveToFile(dir / "keep.pgm"));
  EXPECT_EQ(readFile(dir / "keep.pgm").size(), 3u);
  EXPECT_EQ(names(), (std::vector<std::string>{"keep.pgm"}));
}

TEST_F(Save, AKilledProcessLeavesTheOldFileAndNoTemporaryFile) {
  // The threadsafe style re-executes the test binary for the child instead of only forking it.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  writeFile(dir / "keep.pgm", std::string("old"));
  const auto target = dir / "keep.pgm";
  EXPECT_EXIT(
      {
        io.OnProgress = [](void*, int per) {
          // SIGKILL cannot be caught, so no cleanup runs in the child. The parent's checks show
          // the target was not replaced mid-write and no temporary file was left.
          if (per == 50) ::raise(SIGKILL);
        };
        io.SaveToFile(target);
      },
      ::testing::KilledBySignal(SIGKILL), "");
  EXPECT_EQ(readFile(target).size(), 3u);
  EXPECT_EQ(names(), (std::vector<std::string>{"keep.pgm"}));
}

TEST_F(Save, KeepsPermissionsAndWritesThroughLinks) {
  const auto target = dir / "shared.pgm";
  writeFile(target, std::string("old"));
  ::chmod(target.c_str(), 0640);
  ASSERT_TRUE(io.SaveToFile(target));
  struct stat st;
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  // Masking with 07777 drops the file-type bits and compares only the permission bits.
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  const auto fresh = dir / "fresh.pgm";
  // umask returns the previous mask, which is restored right after the save. A new file then gets
  // 0666 & ~022 = 0644.
  const mode_t mask = ::umask(022);
  ASSERT_TRUE(io.SaveToFile(fresh));
  ::umask(mask);
  ASSERT_EQ(::stat(fresh.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u) << "a new file gets what the umask allows";

  const auto link = dir / "link.pgm";
  std::filesystem::create_symlink(target, link);
  // Saving through a symlink keeps the link and replaces the file it points to, which grows past
  // the old three bytes.
  ASSERT_TRUE(io.SaveToFile(link));
  EXPECT_TRUE(std::filesystem::is_symlink(link)) << "the link stays a link";
  EXPECT_GT(readFile(target).size(), 3u) << "the file it points to is replaced";
  EXPECT_EQ(names(), (std::vector<std::string>{"fresh.pgm", "link.pgm", "shared.pgm"}));
}

// A missing parent folder raises an EIEException whose text contains "Cannot create file", and
// Aborting is set.
TEST_F(Save, AFolderThatDoesNotExistRaisesCannotCreate) {
  try {
    io.SaveToFile(dir / "missing" / "out.pgm");
    FAIL() << "no error raised";
  } catch (const EIEException& e) {
    EXPECT_NE(std::string(e.what()).find("Cannot create file"), std::string::npos) << e.what();
  }
  EXPECT_TRUE(io.Aborting());
}

// On a stream, the 48-bit image is written with 8 bits per sample, so the header's maximum is 255.
// A stale FileName is cleared, FileType becomes the format used, and JP2 cannot be written to a
// stream.
TEST_F(Save, StreamsGetTheirOwnPixelFormats) {
  TIEBitmap wide = noiseBitmap(2, 2, ie48RGB);
  TImageIO wideIO(&wide);
  TIEMemoryStream stream;
  wideIO.Params().FileName = "stale";
  ASSERT_TRUE(wideIO.SaveToStream(stream, ioPXM));
  // The first 11 bytes are the whole PNM header, line break included.
  const std::string head(stream.Data().begin(), stream.Data().begin() + 11);
  EXPECT_EQ(head, "P6 2 2 255\n") << "a stream never receives 16-bit colour from ie48RGB";
  EXPECT_TRUE(wideIO.Params().FileName.empty());
  EXPECT_EQ(wideIO.Params().FileType, ioPXM);
  EXPECT_FALSE(wideIO.SaveToStream(stream, ioJP2));
}

}  // namespace
}  // namespace vm::test
