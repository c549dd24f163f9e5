// GIF against the outside tools: files made by giflib's gifbuild and by ImageMagick read as
// ImageMagick reads them (each frame alone, and composed); what we write reads identically in
// gif2rgb and ImageMagick, and giftext finds its interlacing, transparency and comments.
#include <gtest/gtest.h>

#include "io/image_io.h"
#include "support/test_support.h"

namespace vm::test {
namespace {

// RGBA bytes of frame k as ImageMagick reads it: alone, or composed (-coalesce writes every
// composed frame, one after the other).
std::vector<uint8_t> imageMagickFrame(const std::filesystem::path& gif, int k, bool composed, const ScratchDir& dir) {
  // Every call writes to the same scratch file, so the bytes are read back before the next call.
  const auto raw = dir / "im.rgba";
  // A "[k]" suffix makes ImageMagick read frame k alone; the composed path reads every frame.
  const std::string input = composed ? gif.string() : gif.string() + "[" + std::to_string(k) + "]";
  std::vector<std::string> command = {"/usr/bin/convert", input};
  if (composed) command.push_back("-coalesce");
  // +repage resets the page geometry, and the output is raw 8-bit RGBA with no header.
  command.insert(command.end(), {"+repage", "-depth", "8", "rgba:" + raw.string()});
  EXPECT_EQ(run(command).exitCode, 0);
  auto bytes = readFile(raw);
  if (!composed) return bytes;
  // %W %H prints the canvas size once per frame, and sscanf takes the first line, which every
  // coalesced frame shares. A 12 by 10 canvas gives 480 bytes a frame, so frame 1 starts at offset
  // 480.
  const auto size = run({"/usr/bin/identify", "-format", "%W %H\n", gif.string()}).output;
  int width = 0, height = 0;
  std::sscanf(size.c_str(), "%d %d", &width, &height);
  const size_t frameBytes = size_t(width) * size_t(height) * 4;
  // Too few frames returns an empty vector, which differences reports as -1.
  if (bytes.size() < frameBytes * size_t(k + 1)) return {};
  return std::vector<uint8_t>(bytes.begin() + long(frameBytes * size_t(k)), bytes.begin() + long(frameBytes * size_t(k + 1)));
}

// Converts a copy to 8-bit colour and pairs each pixel with its alpha, using 255 when there is no
// alpha plane. The bytes follow ImageMagick's red, green, blue, alpha order.
std::vector<uint8_t> rgbaOf(const TIEBitmap& bitmap) {
  TIEBitmap rgb(bitmap);
  rgb.SetPixelFormat(ie24RGB);
  std::vector<uint8_t> out;
  for (int y = 0; y < rgb.Height(); ++y)
    for (int x = 0; x < rgb.Width(); ++x) {
      const TRGB c = rgb.GetPixels_ie24RGB(x, y);
      const uint8_t a = bitmap.HasAlphaChannel() ? bitmap.AlphaChannelOpt()->Scanline(y)[x] : 255;
      out.insert(out.end(), {c.r, c.g, c.b, a});
    }
  return out;
}

// Pixels that differ: the colour where both are opaque, the transparency everywhere.
int differences(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  // -1 marks a size mismatch, which never equals the 0 the tests expect.
  if (a.size() != b.size()) return -1;
  int wrong = 0;
  for (size_t i = 0; i < a.size(); i += 4) {
    // Only 255 counts as opaque, so alpha 0 and alpha 128 agree, and colour under any non-opaque
    // pixel is ignored.
    const bool opaque = a[i + 3] == 255;
    if (opaque != (b[i + 3] == 255) || (opaque && (a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2])))
      ++wrong;
  }
  return wrong;
}

// A gifbuild description: two frames over a 4-colour screen, the second interlaced with a
// local table, transparency and "restore to background"; a comment of two lines.
std::string gifbuildText() {
  // In "image bits ... hex" every pixel is two hex digits. The screen is 12 by 10 with background
  // index 2, and the first frame uses disposal 2 with transparent index 3.
  std::string text =
      "screen width 12\nscreen height 10\nscreen colors 4\nscreen background 2\npixel aspect byte 0\n\n"
      "screen map\n\trgb 255 0 0 is 0\n\trgb 0 255 0 is 1\n\trgb 0 0 255 is 2\n\trgb 255 255 255 is 3\nend\n\n"
      "comment\nfirst line\nsecond\nend\n\n"
      "graphics control\n\tdisposal mode 2\n\tuser input flag off\n\tdelay 5\n\ttransparent index 3\nend\n\n"
      "image # 1\nimage left 0\nimage top 0\nimage bits 12 by 10 hex\n";
  for (int y = 0; y < 10; ++y) {
    // Index (x + y) % 4 is written as "00" to "03", so each row runs through all four colours in
    // turn.
    for (int x = 0; x < 12; ++x) text += "0" + std::to_string((x + y) % 4);
    text += "\n";
  }
  // The second frame sits at (3, 2) and is 6 by 7, with its own four-colour map, disposal 1, delay
  // 9 and transparent index 0; its pixels are (x * y) % 4.
  text +=
      "\ngraphics control\n\tdisposal mode 1\n\tuser input flag off\n\tdelay 9\n\ttransparent index 0\nend\n\n"
      "image # 2\nimage left 3\nimage top 2\nimage interlaced\nimage map\n\trgb 10 20 30 is 0\n"
      "\trgb 40 50 60 is 1\n\trgb 70 80 90 is 2\n\trgb 100 110 120 is 3\nend\nimage bits 6 by 7 hex\n";
  for (int y = 0; y < 7; ++y) {
    for (int x = 0; x < 6; ++x) text += "0" + std::to_string((x * y) % 4);
    text += "\n";
  }
  return text;
}

TEST(GifOracle, FilesFromGiflibAndImageMagickReadAsImageMagickReadsThem) {
  ScratchDir dir;
  writeFile(dir / "build.txt", gifbuildText());
  // gifbuild writes the GIF to standard output, and that output is saved as the file.
  const auto built = run({"/usr/bin/gifbuild", (dir / "build.txt").string()});
  ASSERT_EQ(built.exitCode, 0);
  writeFile(dir / "gifbuild.gif", built.output);
  const auto source = dir / "noise.ppm";
  // A seeded plasma gives the same 181 by 97 source on each run. It is quantized to 200 colours,
  // and again to 60 colours with interlacing and black made transparent.
  ASSERT_EQ(run({"/usr/bin/convert", "-seed", "3", "-size", "181x97", "plasma:", source.string()}).exitCode, 0);
  ASSERT_EQ(run({"/usr/bin/convert", source.string(), "-colors", "200", (dir / "plain.gif").string()}).exitCode, 0);
  ASSERT_EQ(run({"/usr/bin/convert", source.string(), "-colors", "60", "-interlace", "GIF", "-transparent",
                 "rgb(0,0,0)", "-fuzz", "30%", (dir / "interlaced.gif").string()})
                .exitCode, 0);
  for (const char* name : {"gifbuild.gif", "plain.gif", "interlaced.gif"}) {
    const auto file = dir / name;
    TIEBitmap probe;
    TImageIO io(&probe);
    ASSERT_TRUE(io.LoadFromFile(file, 0)) << name << ": " << io.LastError();
    // This first load only learns how many frames the file holds.
    const int frames = io.Params().ImageCount();
    for (int k = 0; k < frames; ++k) {
      SCOPED_TRACE(std::string(name) + " frame " + std::to_string(k));
      for (bool composed : {false, true}) {
        TIEBitmap bitmap;
        TImageIO frameIO(&bitmap);
        frameIO.Params().SetImageIndex(k);
        // A raw load pairs with ImageMagick's single-frame read, and a composed load with its
        // coalesced frame.
        frameIO.Params().GIF_RAWLoad = !composed;
        ASSERT_TRUE(frameIO.LoadFromFile(file, 0)) << frameIO.LastError();
        EXPECT_EQ(differences(rgbaOf(bitmap), imageMagickFrame(file, k, composed, dir)), 0) << composed;
      }
    }
  }
  TIEBitmap bitmap;
  TImageIO io(&bitmap);
  // Loading frame 1 still reports the comment stored before frame 0, while the delay and
  // interlacing are frame 1's own.
  io.Params().SetImageIndex(1);
  ASSERT_TRUE(io.LoadFromFile(dir / "gifbuild.gif", 0));
  EXPECT_EQ(io.Params().GIF_Comments, (std::vector<std::string>{"first line", "second"}));
  EXPECT_EQ(io.Params().GIF_DelayTime, 9);
  EXPECT_TRUE(io.Params().GIF_Interlaced);
  EXPECT_EQ(io.Params().ImageCount(), 2);
}

TEST(GifOracle, WhatWeWriteReadsIdenticallyInGiflibAndImageMagick) {
  struct Case {
    const char* name;
    TIEPixelFormat format;
    int bits;
    bool interlaced;
    bool alpha;
  };
  const Case cases[] = {{"palette 8 bits", ie8p, 8, false, false},
                        {"colour quantized, interlaced", ie24RGB, 8, true, false},
                        {"palette 4 bits with alpha", ie8p, 4, false, true},
                        {"bilevel", ie1g, 1, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    TIEBitmap bitmap = noiseBitmap(203, 77, c.format, 11);
    // Keeps palette indices below 2^bits and even: the mask (1 << bits) - 2 is 254 for 8 bits and
    // 14 for 4, so index 255 becomes 254 or 14.
    if (c.format == ie8p)
      for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x) bitmap.Scanline(y)[x] &= uint8_t((1 << c.bits) - 2);
    if (c.alpha) {
      // Alpha is either 255 or 0, the only two levels a GIF transparent index can carry.
      bitmap.AlphaChannel()->Fill(255);
      bitmap.AlphaChannel()->FillRect(10, 10, 60, 40, 0);
    }
    TImageIO io(&bitmap);
    io.Params().BitsPerSample = c.bits;
    io.Params().GIF_Interlaced = c.interlaced;
    io.Params().GIF_Comments = {"written by the tests"};
    const auto file = dir / "ours.gif";
    ASSERT_TRUE(io.SaveToFile(file)) << io.LastError();

    // With -1, gif2rgb writes one file of interleaved red, green, blue bytes, 3 per pixel, with no
    // alpha.
    ASSERT_EQ(run({"/usr/bin/gif2rgb", "-1", "-o", (dir / "g.rgb").string(), file.string()}).exitCode, 0);
    const auto giflib = readFile(dir / "g.rgb");
    TIEBitmap reloaded;
    TImageIO reader(&reloaded);
    ASSERT_TRUE(reader.LoadFromFile(file, 0));
    const auto expected = rgbaOf(reloaded);
    // A quantized colour image no longer matches its source, so in that case only the reloaded
    // picture serves as the reference.
    if (c.format != ie24RGB) {
      // Nothing was quantized: our reading is the source image itself.
      EXPECT_EQ(differences(expected, rgbaOf(bitmap)), 0);
    }
    ASSERT_EQ(giflib.size(), expected.size() / 4 * 3);
    int wrong = 0;
    // Only pixels we read as opaque are compared, since gif2rgb's output carries no transparency.
    for (size_t i = 0, j = 0; j < giflib.size(); i += 4, j += 3)
      wrong += expected[i + 3] == 255 && (expected[i] != giflib[j] || expected[i + 1] != giflib[j + 1] ||
                                          expected[i + 2] != giflib[j + 2]);
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(differences(imageMagickFrame(file, 0, false, dir), expected), 0);

    // giftext prints each image's interlacing and graphic control fields as text, and the test
    // searches that text for the expected phrases.
    const auto text = run({"/usr/bin/giftext", file.string()}).output;
    EXPECT_NE(text.find(c.interlaced ? "Image is Interlaced" : "Image is Non Interlaced"), std::string::npos);
    EXPECT_NE(text.find(c.alpha ? "Transparency on: yes" : "Transparency on: no"), std::string::npos);
    EXPECT_NE(text.find("written by"), std::string::npos);  // giftext dumps 16 characters a line
  }
}

}  // namespace
}  // namespace vm::test
