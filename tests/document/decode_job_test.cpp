// decodeFile: the same image as the view's own engine reads, from the same options, with
// failures as error texts (never exceptions) and a working abort flag; and the hand-over to a
// view's engine with LoadFromDecoded.
#include <gtest/gtest.h>

#include <atomic>
#include <optional>

#include "document/decode_job.h"
#include "fixture_images.h"
#include "image/system_colors.h"
#include "io/file_types.h"
#include "io/image_io.h"

namespace vm::test {
namespace {

// A request for one path and mode, with every other field left at its default.
DecodeRequest requestFor(const std::filesystem::path& path, DecodeMode mode = DecodeMode::Auto) {
  DecodeRequest request;
  request.path = path;
  request.mode = mode;
  return request;
}

// The file as a view's engine loads it directly.
struct DirectLoad {
  TIEBitmap bitmap;
  TImageIO io{&bitmap};
  bool ok = false;
  // The image index is set before the load, so the direct load reads the same page as a request
  // with that index.
  explicit DirectLoad(const std::filesystem::path& path, int imageIndex = 0) {
    io.Params().SetImageIndex(imageIndex);
    ok = io.LoadFromFileAuto(path);
  }
};

TEST(DecodeJob, GivesWhatADirectLoadGivesInBothModes) {
  ScratchDir dir;
  // A JPEG named .png: by the extension the PNG reader fails first, then the content wins.
  const auto misnamed = dir / "photo.png";
  // The JPEG content is moved to a .png name; both it and a true PNG are decoded in both modes.
  std::filesystem::rename(convertTo(dir / "photo.jpg", {"-size", "40x30", "gradient:red-blue"}), misnamed);
  const auto png = convertTo(dir / "plain.png", {"-size", "40x30", "gradient:yellow-navy"});
  for (const auto& path : {misnamed, png}) {
    for (DecodeMode mode : {DecodeMode::Auto, DecodeMode::ByExtension}) {
      const DecodeResult r = decodeFile(requestFor(path, mode));
      ASSERT_TRUE(r.ok) << path << ": " << r.error;
      EXPECT_TRUE(r.error.empty());
      DirectLoad direct(path);
      ASSERT_TRUE(direct.ok);
      EXPECT_TRUE(samePixels(*r.bitmap, direct.bitmap)) << path;
      // The file type is compared with the direct load's rather than a fixed value, so whichever
      // reader wins must match.
      EXPECT_EQ(r.params.FileType, direct.io.Params().FileType) << path;
      EXPECT_EQ(r.params.FileName, path);
      EXPECT_EQ(r.params.Width, 40);
    }
  }
}

TEST(DecodeJob, StartsFromTheGivenOptions) {
  ScratchDir dir;
  const auto frames = convertTo(dir / "two.gif", {"-size", "8x8", "xc:red", "xc:blue"});
  DecodeRequest second = requestFor(frames);
  // The second frame is picked through the request's own params.
  second.params.SetImageIndex(1);
  const DecodeResult r = decodeFile(second);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.bitmap->GetPixels(3, 3), (TRGB{255, 0, 0})) << "blue, the second frame (TRGB is b, g, r)";
  // The params report the index used and the file's frame count of 2.
  EXPECT_EQ(r.params.ImageIndex(), 1);
  EXPECT_EQ(r.params.ImageCount(), 2);
}

TEST(DecodeJob, FailuresComeBackAsErrorTexts) {
  ScratchDir dir;
  writeFile(dir / "notes.xyz", std::string("plain text, no image"));
  damagedPng(dir / "damaged.png");
  struct Case {
    const char* file;
    DecodeMode mode;
    const char* errorPart;
  };
  // The damaged PNG's expected part is empty, and finding an empty string always succeeds, so for
  // that file only a non-empty error is required.
  const Case cases[] = {
      {"missing.png", DecodeMode::Auto, "not found"},
      {"missing.png", DecodeMode::ByExtension, "Cannot open file"},  // raised by the file stream
      {"notes.xyz", DecodeMode::Auto, "unknown file format"},
      {"notes.xyz", DecodeMode::ByExtension, "unknown file format"},
      {"damaged.png", DecodeMode::Auto, ""},
  };
  for (const Case& c : cases) {
    DecodeResult r;
    // Failures must come back in the result; any exception escaping decodeFile fails here.
    EXPECT_NO_THROW(r = decodeFile(requestFor(dir / c.file, c.mode))) << c.file;
    EXPECT_FALSE(r.ok) << c.file;
    EXPECT_FALSE(r.error.empty()) << c.file;
    EXPECT_NE(r.error.find(c.errorPart), std::string::npos) << c.file << ": " << r.error;
  }
}

TEST(DecodeJob, TheAbortFlagStopsTheReader) {
  ScratchDir dir;
  // The readers of large photos stop at the report after the flag is set.
  for (const char* name : {"tall.png", "tall.jpg"}) {
    // A 16 x 800 gradient, first as PNG and then as JPEG.
    const auto tall = convertTo(dir / name, {"-size", "16x800", "gradient:white-black"});
    std::atomic<bool> abort{true};
    EXPECT_FALSE(decodeFile(requestFor(tall), &abort).ok) << name << ": set before the start";

    abort = false;
    std::vector<int> reports;
    // The first progress report sets the flag; the reader must then stop, report only once more as
    // it finishes, and fail with an error text.
    const DecodeResult r = decodeFile(requestFor(tall), &abort, [&](int percent) {
      reports.push_back(percent);
      abort = true;
    });
    EXPECT_FALSE(r.ok) << name;
    EXPECT_FALSE(r.error.empty()) << name;
    EXPECT_EQ(reports.size(), 2u) << name << ": one report while reading, then the finish";
  }
}

TEST(DecodeJob, APngKeepsTheViewBackgroundWhenHandedOver) {
  ScratchDir dir;
  const TColor viewColour = clBtnFace;
  struct Case {
    const char* what;
    std::filesystem::path file;
    std::optional<TRGB> preset;
    TColor expected;
  };
  // A PNG without bKGD keeps the preset view colour, a PNG with its own background puts 0x0a141e
  // on the view, and with no preset the same bKGD-less file gives black.
  const Case cases[] = {
      {"no background of its own", convertTo(dir / "none.png", {"-size", "4x4", "xc:red", "-define", "png:exclude-chunk=bKGD"}),
       resolvedRGB(viewColour), viewColour},
      {"its own background", convertTo(dir / "own.png", {"-size", "4x4", "xc:red", "-background", "#0a141e"}),
       resolvedRGB(viewColour), makeColor(0x0a, 0x14, 0x1e)},
      {"no preset: the default black looks like the file's", dir / "none.png", std::nullopt, makeColor(0, 0, 0)},
  };
  for (const Case& c : cases) {
    DecodeRequest request = requestFor(c.file);
    request.viewBackground = c.preset;
    DecodeResult r = decodeFile(request);
    ASSERT_TRUE(r.ok) << c.what << ": " << r.error;
    TIEBitmap shown;
    TImageIO view(&shown);
    TColor background = viewColour;
    // The view's background is a local colour read and written through these two hooks, so the
    // test sees what LoadFromDecoded sets.
    view.AttachedView.Background = [&] { return background; };
    view.AttachedView.SetBackground = [&](TColor colour) { background = colour; };
    ASSERT_TRUE(view.LoadFromDecoded(*r.bitmap, r.params)) << c.what;
    EXPECT_EQ(background, c.expected) << c.what;
    EXPECT_EQ(shown.Width(), 4) << c.what;
  }
}

}  // namespace
}  // namespace vm::test
