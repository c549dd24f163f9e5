// LoadFromDecoded: an image decoded by another engine becomes the current one by exchanging
// pixel blocks, with the events, parameters and view background of an ordinary load.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "image/system_colors.h"
#include "io/file_types.h"
#include "io/image_io.h"
#include "io/stream.h"
#include "support/test_support.h"

namespace vm::test {
namespace {

// An engine on its own bitmap whose view colour and events are logged in order.
struct ShownImage {
  TIEBitmap bitmap;
  TImageIO io{&bitmap};
  TColor viewBackground = clBtnFace;
  std::vector<std::string> events;

  ShownImage() {
    // Only the setter logs, so an entry "background" in events means the load changed the view's
    // colour.
    io.AttachedView.Background = [this] { return viewBackground; };
    io.AttachedView.SetBackground = [this](TColor c) {
      viewBackground = c;
      events.push_back("background");
    };
    // Each handler logs the Modified flag it sees, which lets a test check when the bitmap is
    // marked unmodified.
    io.OnImageLoaded = [this](void*) { events.push_back(bitmap.Modified() ? "loaded, modified" : "loaded"); };
    io.OnProgress = [this](void*, int per) { events.push_back("progress " + std::to_string(per)); };
    io.OnFinishWork = [this](void*) { events.push_back(bitmap.Modified() ? "finish, modified" : "finish"); };
  }
};

TEST(LoadFromDecoded, TakesThePixelBlockAndGivesBackTheOldPicture) {
  ShownImage shown;
  shown.bitmap.Assign(noiseBitmap(5, 4, ie24RGB, 7));
  // The alpha plane is there to show it leaves with the old picture.
  shown.bitmap.AlphaFill(128);
  const uint8_t* oldRows = shown.bitmap.Scanline(0);

  TIEBitmap decoded;
  TImageIO decoder(&decoded);
  // A 3 by 2 binary greymap with pixel values 1 to 6, loaded through an ordinary stream load.
  TIEMemoryStream pgm(std::vector<uint8_t>{'P', '5', ' ', '3', ' ', '2', ' ', '2', '5', '5', '\n', 1, 2, 3, 4, 5, 6});
  ASSERT_TRUE(decoder.LoadFromStream(pgm, ioPXM)) << decoder.LastError();
  // Set by hand: a stream load leaves the file name empty, and the test needs one to be handed
  // over.
  decoder.Params().FileName = "/pictures/grey.pgm";
  // Copied before the exchange, because decoded holds the old picture afterwards.
  const TIEBitmap expected(decoded);
  const uint8_t* newRows = decoded.Scanline(0);

  ASSERT_TRUE(shown.io.LoadFromDecoded(decoded, decoder.Params()));
  EXPECT_EQ(shown.bitmap.Scanline(0), newRows) << "the block moved, nothing was copied";
  EXPECT_TRUE(samePixels(shown.bitmap, expected));
  EXPECT_FALSE(shown.bitmap.HasAlphaChannel()) << "the old alpha plane went with the old picture";
  // The old rows and alpha plane now sit in the decoder's bitmap, 5 pixels wide.
  EXPECT_EQ(decoded.Scanline(0), oldRows);
  EXPECT_EQ(decoded.Width(), 5);
  EXPECT_TRUE(decoded.HasAlphaChannel());

  EXPECT_EQ(shown.io.Params().FileName, "/pictures/grey.pgm");
  EXPECT_EQ(shown.io.Params().FileType, ioPXM);
  EXPECT_EQ(shown.io.Params().Width, 3);
  EXPECT_TRUE(shown.io.LastError().empty());
  EXPECT_FALSE(shown.io.Aborting());
  EXPECT_FALSE(shown.bitmap.Modified());
  // The first event shows the bitmap still modified at the refresh; by the finish it is
  // unmodified.
  EXPECT_EQ(shown.events, (std::vector<std::string>{"loaded, modified", "progress 100", "finish"}))
      << "the view refreshes, then the bitmap counts as unmodified before the finish";
}

TEST(LoadFromDecoded, GivesTheViewTheBackgroundAnOrdinaryLoadWould) {
  const TRGB fileColour{10, 20, 30}, transparent{40, 50, 60};
  struct Case {
    const char* what;
    int fileType;
    std::optional<TRGB> pngBackground;  // empty: the decoder's preset, the view's own colour
    bool transparentColour;
    std::optional<TColor> expected;  // empty: the view keeps its colour
  };
  const Case cases[] = {
      {"PNG without a background of its own", ioPNG, std::nullopt, false, std::nullopt},
      {"PNG with its own background", ioPNG, fileColour, false, rgbToColor(fileColour)},
      {"GIF with a transparent colour", ioGIF, std::nullopt, true, rgbToColor(transparent)},
      {"GIF without one: its background", ioGIF, std::nullopt, false, rgbToColor(fileColour)},
      {"other formats leave the view alone", ioBMP, fileColour, true, std::nullopt},
  };
  // Every case uses a fresh ShownImage, so events starts empty and front() is the first thing the
  // load did.
  for (const Case& c : cases) {
    ShownImage shown;
    TIEBitmap decoded(2, 2, ie24RGB);
    TIOParams params;
    params.FileType = c.fileType;
    // A PNG background equal to the view's resolved colour leaves the view alone.
    params.PNG_Background = c.pngBackground.value_or(resolvedRGB(clBtnFace));
    params.GIF_Background = fileColour;
    params.GIF_FlagTranspColor = c.transparentColour;
    params.GIF_TranspColor = transparent;
    ASSERT_TRUE(shown.io.LoadFromDecoded(decoded, params)) << c.what;
    EXPECT_EQ(shown.viewBackground, c.expected.value_or(clBtnFace)) << c.what;
    // When the colour changes, it changes before the loaded event.
    EXPECT_EQ(shown.events.front(), c.expected ? "background" : "loaded, modified") << c.what << ": before the refresh";
  }
}

TEST(LoadFromDecoded, WithoutABitmapFailsAndKeepsTheDecodedImage) {
  // A default-constructed engine has no bitmap; the load fails with an error and leaves decoded at
  // its size.
  TImageIO io;
  TIEBitmap decoded(2, 2, ie8g);
  EXPECT_FALSE(io.LoadFromDecoded(decoded, TIOParams{}));
  EXPECT_FALSE(io.LastError().empty());
  EXPECT_EQ(decoded.Width(), 2);
}

}  // namespace
}  // namespace vm::test
