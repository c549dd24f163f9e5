// The format registry and its lookups, the save table, FormatOfFile's three modes, the
// one-line file description, the parameter defaults and the message table.
#include <gtest/gtest.h>

#include <functional>

#include <cstdlib>

#include "fake_format.h"
#include "io/file_types.h"
#include "io/format_detect.h"
#include "io/format_registry.h"
#include "io/image_io.h"
#include "io/messages.h"
#include "support/test_support.h"

namespace vm::test {
namespace {

// The first 25 rows must be the built-in formats in exactly this order. Rows past them may exist,
// so only that prefix is compared, and each of those rows must be marked internal.
TEST(Registry, RowsComeInDialogOrderWithTheirNames) {
  const int order[] = {ioTIFF, ioGIF, ioJPEG, ioPCX, ioBMP, ioBMPRAW, ioICO, ioCUR, ioPNG, ioDICOM, ioWMF, ioEMF, ioTGA,
                       ioPXM, ioWBMP, ioJP2, ioJ2K, ioPS, ioPDF, ioDCX, ioRAW, ioPSD, ioIEV, ioALL, ioLYR};
  const auto& rows = IEFileFormats().rows();
  // Stops the test before the loop indexes past the end of a table shorter than the expected
  // order.
  ASSERT_GE(rows.size(), std::size(order));
  for (size_t i = 0; i < std::size(order); ++i) {
    EXPECT_EQ(rows[i].FileType, order[i]) << "row " << i;
    EXPECT_TRUE(rows[i].InternalFormat);
  }
  // byCode gives a pointer to the row, or null for a code with no row, as the ioAVI check below
  // shows.
  const auto* pxm = IEFileFormats().byCode(ioPXM);
  ASSERT_NE(pxm, nullptr);
  EXPECT_EQ(pxm->FullName, "Portable Pixmap, Graymap, Bitmap");
  EXPECT_EQ(pxm->Extensions, "PXM;PPM;PGM;PBM");
  EXPECT_EQ(pxm->SuitableExtension, "pxm");
  EXPECT_TRUE(pxm->ReadFunction && pxm->WriteFunction);
  // ioBMPRAW has a row of its own but an empty extension list.
  EXPECT_EQ(IEFileFormats().byCode(ioBMPRAW)->Extensions, "");
  EXPECT_EQ(IEFileFormats().byCode(ioAVI), nullptr) << "media files are handled outside the registry";
}

// byExtension ignores case and a leading dot, so ".PGM" finds the PXM row. Extensions after the
// first in a row's list count too ("xif" for TIFF, "rle" for BMP). An unknown extension, an empty
// one and a bare dot give no row.
TEST(Registry, LooksUpExtensionsIgnoringCaseAndTheDot) {
  struct Case {
    const char* extension;
    int code;
  };
  for (const Case& c : {Case{"ppm", ioPXM}, Case{".PGM", ioPXM}, Case{"Tiff", ioTIFF}, Case{"xif", ioTIFF},
                        Case{"jif", ioJPEG}, Case{"rle", ioBMP}, Case{"v2", ioDICOM}, Case{"nef", ioRAW},
                        Case{"ielyr", ioLYR}, Case{"xyz", ioUnknown}, Case{"", ioUnknown}, Case{".", ioUnknown}}) {
    const auto* row = IEFileFormats().byExtension(c.extension);
    // A null row is mapped to ioUnknown so one expectation covers both the found and the not-found
    // cases.
    EXPECT_EQ(row ? row->FileType : ioUnknown, c.code) << c.extension;
  }
  // extension(code, i) is zero-based over the row's list "PXM;PPM;PGM;PBM", in lower case. Index 2
  // is "pgm". Index 4 is past the four entries and gives an empty string, as does a code with no
  // row.
  EXPECT_EQ(IEFileFormats().extension(ioPXM, 2), "pgm");
  EXPECT_EQ(IEFileFormats().extension(ioPXM, 4), "");
  EXPECT_EQ(IEFileFormats().extension(ioAVI, 0), "");
}

TEST(Registry, OutsideFormatsGetTheirFirstExtensionAsSuitable) {
  // fakeFormat() makes the outside test format known to the registry before it is looked up.
  fakeFormat();
  const auto* row = IEFileFormats().byCode(ioFakeFormat);
  ASSERT_NE(row, nullptr);
  EXPECT_FALSE(row->InternalFormat);
  // A row from outside is not internal, and its suitable extension is the first of its list.
  EXPECT_EQ(row->SuitableExtension, "vmt");
  // Pointer equality shows that "vmt2", a later extension of the list, leads to that very row.
  EXPECT_EQ(IEFileFormats().byExtension("vmt2"), row);
}

// The save table is not the registry's extension lookup. "xif" finds TIFF in the registry but
// gives ioUnknown here, "pix" is unknown, and names like "a.jxr" or "a.webp" map to formats
// missing from the dialog order above. The extension comes only from the last path component, so
// "dir.ppm/name" has none.
TEST(SaveTable, MapsNamesToTheFormatTheyAreWrittenIn) {
  struct Case {
    const char* name;
    int code;
  };
  const Case cases[] = {
      {"a.jpg", ioJPEG}, {"a.JPE", ioJPEG},  {"a.jp2", ioJP2},   {"a.j2c", ioJ2K},  {"a.pcx", ioPCX},
      {"a.dcx", ioDCX},  {"a.gif", ioGIF},   {"a.G3N", ioTIFF},  {"a.png", ioPNG},  {"a.dib", ioBMP},
      {"a.win", ioTGA},  {"a.pix", ioUnknown}, {"a.pbm", ioPXM}, {"a.pxm", ioPXM},  {"a.ico", ioICO},
      {"a.wbmp", ioWBMP}, {"a.eps", ioPS},   {"a.pdfa", ioPDF},  {"a.psb", ioPSD},  {"a.jxr", ioHDP},
      {"a.dds", ioDDS},  {"a.heics", ioHEIF}, {"a.webp", ioWEBP}, {"a.dicom", ioDICOM}, {"a.all", ioALL},
      {"a.lyr", ioLYR},  {"a.cur", ioCUR},   {"a.emf", ioEMF},   {"a.wmf", ioWMF},  {"a.iev", ioIEV},
      {"a.svg", ioSVG},  {"a.cr2", ioRAW},   {"a.xif", ioUnknown}, {"a.xyz", ioUnknown}, {"noextension", ioUnknown},
      {"dir.ppm/name", ioUnknown},
  };
  // Each failure message carries the name, so a failing row can be found.
  for (const Case& c : cases) EXPECT_EQ(saveFormatOfName(c.name), c.code) << c.name;
}

// Content judges by the bytes alone, so b.bmp holding a PNM is PXM. Verify gives ioUnknown when
// the bytes do not match the extension (b.bmp) or when there is no extension (e), yet the icon
// bytes pass as CUR and BMP under those names. Fallback takes the content's answer and uses the
// extension only when the bytes match nothing, so c.ppm holding text is PXM.
TEST(FormatOfFile, ModesCombineContentAndExtension) {
  fakeFormat();
  ScratchDir dir;
  // A binary PNM header for a 2 by 2 image with maximum 255, followed by its four samples.
  const std::string pnm = "P5 2 2 255\n\x01\x02\x03\x04";
  // The explicit length is needed because the bytes hold NULs; without it the std::string would
  // end at the first zero byte.
  const std::string icon = std::string("\0\0\x01\0\x01\0\x10\x10\0\0\x01\0\x20\0\x28\0\0\0\x16\0\0\0", 22) + std::string(40, '\0');
  const std::string tiff = std::string("II*\0\x08\0\0\0\x02\0\0\x01\x03\0\x01\0\0\0\x40\0\0\0\x01\x01\x03\0\x01\0\0\0\x30\0\0\0", 34) +
                           std::string(16, '\0');
  struct Case {
    const char* name;
    std::string content;
    int mode0, mode1, mode2;
  };
  // The same bytes are RAW under ".dng" and TIFF under ".tif" in every mode, so for these two the
  // extension decides even in Content mode.
  const Case cases[] = {
      {"a.ppm", pnm, ioPXM, ioPXM, ioPXM},
      {"b.bmp", pnm, ioPXM, ioUnknown, ioPXM},
      {"c.ppm", "just some text", ioUnknown, ioUnknown, ioPXM},
      {"d.xyz", "just some text", ioUnknown, ioUnknown, ioUnknown},
      {"e", pnm, ioPXM, ioUnknown, ioPXM},
      {"f.cur", icon, ioICO, ioCUR, ioICO},
      {"g.bmp", icon, ioICO, ioBMP, ioICO},
      {"h.dng", tiff, ioRAW, ioRAW, ioRAW},
      {"i.tif", tiff, ioTIFF, ioTIFF, ioTIFF},
      {"j.vmt", pnm, ioFakeFormat, ioFakeFormat, ioFakeFormat},
  };
  for (const Case& c : cases) {
    // Each case writes its own file into the scratch folder, and that file is then judged by all
    // three modes.
    writeFile(dir / c.name, c.content);
    EXPECT_EQ(FormatOfFile(dir / c.name, FormatOfFileMode::Content), c.mode0) << c.name;
    EXPECT_EQ(FormatOfFile(dir / c.name, FormatOfFileMode::Verify), c.mode1) << c.name;
    EXPECT_EQ(FormatOfFile(dir / c.name, FormatOfFileMode::Fallback), c.mode2) << c.name;
  }
  // A missing file, an empty path and a folder all give ioUnknown in every mode instead of
  // raising.
  for (auto mode : {FormatOfFileMode::Content, FormatOfFileMode::Verify, FormatOfFileMode::Fallback}) {
    EXPECT_EQ(FormatOfFile(dir / "missing.ppm", mode), ioUnknown);
    EXPECT_EQ(FormatOfFile("", mode), ioUnknown);
    EXPECT_EQ(FormatOfFile(dir.path(), mode), ioUnknown) << "a folder is no file";
  }
}

// GetFileTypeStr joins the row's full name with its upper-case extension in brackets. The codes 0
// and 77 have no such row here, and both give an empty string.
TEST(FileTypeStr, NamesTheFormatAndItsExtension) {
  TIOParams params;
  params.FileType = ioPXM;
  EXPECT_EQ(GetFileTypeStr(params), "Portable Pixmap, Graymap, Bitmap (PXM)");
  params.FileType = 0;
  EXPECT_EQ(GetFileTypeStr(params), "");
  params.FileType = 77;
  EXPECT_EQ(GetFileTypeStr(params), "");
}

// For the newer formats, a detail from the parameters follows the extension inside the bracket:
// Lossless, Animated, or a bit depth (10-bit AVIF; 8-bit HEIF adds nothing). The padded short
// camera name is trimmed and added. The 20-character one is left out, leaving just "RAW".
TEST(FileTypeStr, TheNewerFormatsAddWhatPeopleAskAbout) {
  struct Case {
    const char* name;
    std::function<void(TIOParams&)> set;
    const char* text;
  };
  // Each setter uses the comma operator to make two assignments in one expression statement.
  const Case cases[] = {
      {"lossy WebP", [](TIOParams& p) { p.FileType = ioWEBP; }, "WebP (WEBP)"},
      {"lossless WebP", [](TIOParams& p) { p.FileType = ioWEBP, p.WEBP_Lossless = true; }, "WebP (WEBP Lossless)"},
      {"animated WebP", [](TIOParams& p) { p.FileType = ioWEBP, p.WEBP_Animated = true; }, "WebP (WEBP Animated)"},
      {"10-bit AVIF", [](TIOParams& p) { p.FileType = ioAVIF, p.BitsPerSample = 10; }, "AV1 Image File (AVIF 10-bit)"},
      {"8-bit HEIF", [](TIOParams& p) { p.FileType = ioHEIF; }, "High Efficiency Image File (HEIF)"},
      {"lossless JPEG XL", [](TIOParams& p) { p.FileType = ioJXL, p.JXL_Lossless = true; }, "JPEG XL (JXL Lossless)"},
      {"raw with a short camera name", [](TIOParams& p) { p.FileType = ioRAW, p.RAW_Camera = " Nikon D850 "; },
       "Camera Raw Image (RAW Nikon D850)"},
      {"raw with a long camera name", [](TIOParams& p) { p.FileType = ioRAW, p.RAW_Camera = "Canon EOS 5D Mark IV"; },
       "Camera Raw Image (RAW)"},
  };
  for (const Case& c : cases) {
    TIOParams params;
    c.set(params);
    EXPECT_EQ(GetFileTypeStr(params), c.text) << c.name;
  }
}

// DpiX keeps the 96 that DefaultDPIX held when the record was built, not the 300 set afterwards.
TEST(Params, DefaultsAndResetInfo) {
  IEGlobalSettings().DefaultDPIX = 96;
  TIOParams params;
  IEGlobalSettings().DefaultDPIX = 300;
  EXPECT_EQ(params.DpiX(), 96);
  EXPECT_EQ(params.DpiY(), 300);
  EXPECT_EQ(params.BitsPerSample, 8);
  EXPECT_EQ(params.SamplesPerPixel, 3);
  EXPECT_EQ(params.FileType, 0);
  EXPECT_TRUE(params.FileName.empty());
  EXPECT_EQ(params.ImageIndex(), 0);
  EXPECT_EQ(params.ImageCount(), 0);
  EXPECT_TRUE(params.GetMetaData);
  EXPECT_FALSE(params.GetThumbnail);
  EXPECT_FALSE(params.NativePixelFormat);

  // SetDpi sets both axes at once.
  params.SetDpi(150);
  EXPECT_EQ(params.DpiX(), 150);
  EXPECT_EQ(params.DpiY(), 150);
  params.Width = 5;
  params.PXM_Comments = {"kept until a reset"};
  // ResetInfo clears format-specific fields such as PXM_Comments but keeps common ones such as
  // Width. SetDefaultParams then resets Width to 0, and DpiX picks up the current global 300.
  params.ResetInfo();
  EXPECT_TRUE(params.PXM_Comments.empty());
  EXPECT_EQ(params.Width, 5) << "ResetInfo leaves the common fields";
  params.SetDefaultParams();
  EXPECT_EQ(params.Width, 0);
  EXPECT_EQ(params.DpiX(), 300);
}

// Sets an environment variable for the life of the object.
class EnvOverride {
 public:
  // Remembers whether the variable existed, and its old value, before changing it; a null value
  // unsets it instead.
  EnvOverride(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old, had_ = true;
    if (value) ::setenv(name, value, 1);
    else ::unsetenv(name);
  }
  // Puts the old value back if there was one and otherwise removes the variable, so no case leaks
  // its environment into the next.
  ~EnvOverride() {
    if (had_) ::setenv(name_, old_.c_str(), 1);
    else ::unsetenv(name_);
  }

 private:
  // name_ is only pointed to, not copied, so the string passed in must outlive the object; the
  // callers pass literals.
  const char* name_;
  std::string old_;
  bool had_ = false;
};

// A language passed to IEMessage beats the global MsgLanguage. An id with no entry (9999) gives an
// empty string, and a language with no table of its own gives the English text.
TEST(Messages, TheChosenLanguageOverridesEnglish) {
  auto& language = IEGlobalSettings().MsgLanguage;
  // The global setting is saved and restored at the end, so later tests see the language they
  // started with.
  const TMsgLanguage saved = language;
  language = msEnglish;
  EXPECT_EQ(IEMessage(IEMSG_ALLGRAPHICS), "All Graphics Files");
  EXPECT_EQ(IEMessage(IEMSG_COLORS), "Colors");
  EXPECT_EQ(IEMessage(IEMSG_COLORS, msChinese), "颜色") << "a language asked for wins over the setting";
  language = msChinese;
  EXPECT_EQ(IEMessage(IEMSG_COLORS, msEnglish), "Colors");
  EXPECT_EQ(IEMessage(IEMSG_ALLGRAPHICS), "一般图像文件");
  EXPECT_EQ(IEMessage(IEMSG_ALLFILES), "所有文件");
  EXPECT_EQ(IEMessage(IEMSG_WINDOWSVIDEO), "Windows视频");
  EXPECT_EQ(IEMessage(IEMSG_COLORS), "颜色");
  EXPECT_EQ(IEMessage(9999), "");
  language = msChineseTraditionalBig5;
  EXPECT_EQ(IEMessage(IEMSG_ALLFILES), "All Files") << "a language without a table falls back to English";
  language = saved;
}

// LC_ALL beats LC_MESSAGES, which beats LANG. zh_CN and zh_SG map to Chinese, zh_TW and zh_HK to
// traditional Big5. Empty values, "C" and an unset environment give English.
TEST(Messages, SystemLanguageComesFromTheLocale) {
  struct Case {
    const char *lcAll, *lcMessages, *lang;
    TMsgLanguage expected;
  };
  const Case cases[] = {
      {nullptr, nullptr, "zh_CN.UTF-8", msChinese},
      {nullptr, nullptr, "zh_SG", msChinese},
      {nullptr, nullptr, "zh_TW.UTF-8", msChineseTraditionalBig5},
      {nullptr, nullptr, "zh_HK", msChineseTraditionalBig5},
      {nullptr, "zh_CN.UTF-8", "en_GB.UTF-8", msChinese},
      {"en_US.UTF-8", "zh_CN.UTF-8", "zh_CN.UTF-8", msEnglish},
      {"", "", "C", msEnglish},
      {nullptr, nullptr, nullptr, msEnglish},
  };
  for (const Case& c : cases) {
    // The three overrides die at the end of each loop pass, restoring the environment before the
    // next case.
    EnvOverride all("LC_ALL", c.lcAll), messages("LC_MESSAGES", c.lcMessages), lang("LANG", c.lang);
    EXPECT_EQ(systemMsgLanguage(), c.expected) << (c.lang ? c.lang : "(none)");
  }
  // With only LANG set, the msSystem setting makes IEMessage follow the locale, giving the Chinese
  // text here.
  EnvOverride lang("LANG", "zh_CN.UTF-8");
  EnvOverride all("LC_ALL", nullptr), messages("LC_MESSAGES", nullptr);
  auto& language = IEGlobalSettings().MsgLanguage;
  const TMsgLanguage saved = language;
  language = msSystem;
  EXPECT_EQ(IEMessage(IEMSG_ALLFILES), "所有文件");
  language = saved;
}

}  // namespace
}  // namespace vm::test
