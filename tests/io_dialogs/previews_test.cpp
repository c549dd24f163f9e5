// The format parameters dialog: its rules without a window (working values, the TIFF page's
// linked lists, the quality box, size texts, the imitated colour reduction) and the dialog
// itself under the offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <set>

#include "image/bitmap.h"
#include "io/file_types.h"
#include "io/image_io.h"
#include "io_dialogs/file_dialog.h"
#include "io_dialogs/previews_dialog.h"
#include "support/test_support.h"
#include "view/qt_app.h"

namespace vm {
namespace {

// A fixed US English locale makes the size texts use a comma for thousands and a point for
// decimals on any system.
const QLocale kUS(QLocale::English, QLocale::UnitedStates);

// Surrounding spaces are ignored and values are clamped to 0..100. Any text that is not wholly a
// number, including an empty one and "7x", gives 50.
TEST(PreviewRules, QualityTextFallsBackTo50AndIsClamped) {
  const struct {
    const char* text;
    int quality;
  } cases[] = {{"30", 30}, {" 42 ", 42}, {"150", 100}, {"-5", 0}, {"abc", 50}, {"", 50}, {"7x", 50}};
  for (const auto& c : cases) EXPECT_EQ(qualityFromText(c.text), c.quality) << c.text;
}

// Below 102400 bytes the text is in bytes with separators; from there it is in KB, truncated:
// 180000 / 1024 = 175.8 gives "175 KB".
TEST(PreviewRules, SizeTexts) {
  const struct {
    int64_t bytes;
    const char* original;
  } originals[] = {{500, "500 bytes"}, {102399, "102,399 bytes"}, {102400, "100 KB"}, {180000, "175 KB"}};
  for (const auto& c : originals) EXPECT_EQ(originalSizeText(c.bytes, kUS), c.original) << c.bytes;

  // Bytes under 1024, KB under 10 MB, MB under 1 GB, then GB. 10 MB - 1 is 10239.999 KB, shown as
  // "10,239 KB". MB keeps up to two decimals, so 1024 MB - 1 rounds to "1,024 MB", and trailing
  // zeros are dropped ("12.5 MB").
  constexpr int64_t MB = 1048576;
  const struct {
    int64_t bytes;
    const char* compressed;
  } compressed[] = {
      {1023, "1,023 bytes"},       {1024, "1 KB"},          {10 * MB - 1, "10,239 KB"}, {10 * MB, "10 MB"},
      {12 * MB + MB / 4, "12.25 MB"}, {12 * MB + MB / 2, "12.5 MB"}, {1024 * MB - 1, "1,024 MB"},
      {1024 * MB, "1 GB"},         {3 * 1024 * MB + 512 * MB, "3.5 GB"},
  };
  for (const auto& c : compressed) EXPECT_EQ(compressedSizeText(c.bytes, kUS), c.compressed) << c.bytes;
  // The German locale writes the decimal comma.
  EXPECT_EQ(compressedSizeText(12 * MB + MB / 2, QLocale(QLocale::German)), "12,5 MB") << "the locale's point";
}

// 16-bit grey maps to 256 colours for TIFF but to B/W for BMP and PCX. 16-bit colour is B/W for
// BMP but 16M for PCX. The GIF entry is bits - 1 clamped to 0..7, so 1 bit gives 0 and 8 or 16
// bits give 7.
TEST(PreviewRules, ColourEntriesFromBitsAndSamples) {
  const struct {
    int bits, samples;
    TPreviewTIFFColors tiff;
    TPreviewBMPColors bmp, pcx;
    TPreviewPNGColors png;
  } cases[] = {
      {1, 1, tcBW, bcBW, bcBW, pcBW},     {2, 1, tc16, bcBW, bcBW, pc256},   {4, 1, tc16, bc16, bc16, pc256},
      {8, 1, tc256, bc256, bc256, pc256}, {16, 1, tc256, bcBW, bcBW, pc256}, {5, 3, tc16M, bc16M, bc16M, pc16M},
      {8, 3, tc16M, bc16M, bc16M, pc16M}, {16, 3, tc16M, bcBW, bc16M, pc16M},
  };
  for (const auto& c : cases) {
    TIOParams params;
    params.BitsPerSample = c.bits;
    params.SamplesPerPixel = c.samples;
    const TPreviewWork work = workFromParams(params, true);
    const std::string at = std::to_string(c.bits) + " x " + std::to_string(c.samples);
    EXPECT_EQ(work.TIFF_Colors, c.tiff) << at;
    EXPECT_EQ(work.BMP_Colors, c.bmp) << at;
    EXPECT_EQ(work.PCX_Colors, c.pcx) << at;
    EXPECT_EQ(work.PNG_Colors, c.png) << at;
    EXPECT_EQ(work.TGA_Colors, c.png) << at;
    EXPECT_EQ(work.GIF_ColorsEntry, std::clamp(c.bits - 1, 0, 7)) << at;
  }
}

// Old JPEG and Deflate open as Uncompressed, and LZW opens as LZW only when the second argument
// allows it. G4 fax opens with B/W colours even for 8 by 3 parameters.
TEST(PreviewRules, TIFFCompressionAndColoursFollowEachOther) {
  TIOParams params;
  const struct {
    TIOTIFFCompression stored;
    bool lzw;
    TIOTIFFCompression shown;
    TPreviewTIFFColors colors;
  } opening[] = {
      {ioTIFF_OLDJPEG, true, ioTIFF_UNCOMPRESSED, tc16M}, {ioTIFF_DEFLATE, true, ioTIFF_UNCOMPRESSED, tc16M},
      {ioTIFF_LZW, false, ioTIFF_UNCOMPRESSED, tc16M},    {ioTIFF_LZW, true, ioTIFF_LZW, tc16M},
      {ioTIFF_G4FAX, true, ioTIFF_G4FAX, tcBW},           {ioTIFF_JPEG, true, ioTIFF_JPEG, tc16M},
  };
  for (const auto& c : opening) {
    params.TIFF_Compression = c.stored;
    params.BitsPerSample = 8;
    params.SamplesPerPixel = 3;
    const TPreviewWork work = workFromParams(params, c.lzw);
    EXPECT_EQ(work.TIFF_Compression, c.shown) << c.stored;
    EXPECT_EQ(work.TIFF_Colors, c.colors) << c.stored;
  }

  TPreviewWork work;
  // Choosing G4 fax forces B/W and BlackIsZero. Choosing 256 colours afterwards drops the
  // compression to Uncompressed.
  chooseTIFFCompression(work, ioTIFF_G4FAX);
  EXPECT_EQ(work.TIFF_Colors, tcBW);
  EXPECT_EQ(work.TIFF_PhotometInterpret, ioTIFF_BLACKISZERO);
  chooseTIFFColors(work, tc256);
  EXPECT_EQ(work.TIFF_Compression, ioTIFF_UNCOMPRESSED) << "fax takes one bit only";

  // JPEG forces 16M and YCbCr. 256 colours keeps JPEG, but 16 drops it.
  chooseTIFFCompression(work, ioTIFF_JPEG);
  EXPECT_EQ(work.TIFF_Colors, tc16M);
  EXPECT_EQ(work.TIFF_PhotometInterpret, ioTIFF_YCBCR);
  chooseTIFFColors(work, tc256);
  EXPECT_EQ(work.TIFF_Compression, ioTIFF_JPEG);
  chooseTIFFColors(work, tc16);
  EXPECT_EQ(work.TIFF_Compression, ioTIFF_UNCOMPRESSED) << "JPEG needs 256 or 16M";

  // The LZW entry is the only difference between the two compression lists.
  EXPECT_EQ(tiffCompressionEntries(false).size() + 1, tiffCompressionEntries(true).size());
}

// Each page stores its own fields, FileType and the bits and samples its colour choice implies.
// Entry 3 for GIF gives 4 bits and leaves samples alone; BMP 16M32 gives 8 by 3; PCX 16 gives 4 by
// 1; PNG B/W and TIFF B/W give 1 by 1; TGA 256 gives 8 by 1. Every other field keeps its default.
TEST(PreviewRules, StoringAPageWritesItsFieldsAndFileTypeOnly) {
  TPreviewWork work;
  work.JPEG_Quality = 30;
  work.GIF_ColorsEntry = 3;  // "16"
  work.BMP_Colors = bc16M32;
  work.BMP_Compression = ioBMP_RLE;
  work.PCX_Colors = bc16;
  work.PNG_Colors = pcBW;
  work.TGA_Colors = pc256;
  work.TGA_Compressed = false;
  work.TIFF_Compression = ioTIFF_G4FAX;
  work.TIFF_Colors = tcBW;
  const struct {
    TPreviewParams page;
    int fileType, bits, samples;
  } cases[] = {
      {ppJPEG, ioJPEG, 5, 7}, {ppGIF, ioGIF, 4, 7},  {ppBMP, ioBMP, 8, 3}, {ppPCX, ioPCX, 4, 1},
      {ppPNG, ioPNG, 1, 1},   {ppTGA, ioTGA, 8, 1}, {ppTIFF, ioTIFF, 1, 1},
  };
  for (const auto& c : cases) {
    TIOParams params;
    params.BitsPerSample = 5;  // marks of what a page leaves alone
    params.SamplesPerPixel = 7;
    storeWork(c.page, work, params);
    EXPECT_EQ(params.FileType, c.fileType) << c.page;
    EXPECT_EQ(params.BitsPerSample, c.bits) << c.page;
    EXPECT_EQ(params.SamplesPerPixel, c.samples) << c.page;
    EXPECT_EQ(params.JPEG_Quality, c.page == ppJPEG ? 30 : 80) << c.page;
    EXPECT_EQ(params.TGA_Compressed, c.page != ppTGA) << c.page;
    EXPECT_EQ(params.BMP_Compression, c.page == ppBMP ? ioBMP_RLE : ioBMP_UNCOMPRESSED) << c.page;
    EXPECT_EQ(params.TIFF_Compression, c.page == ppTIFF ? ioTIFF_G4FAX : ioTIFF_UNCOMPRESSED) << c.page;
  }
}

// Each writable format has a page that maps back to it. PXM and HEIF have none.
TEST(PreviewRules, PagesOfFileTypes) {
  for (int type : {ioTIFF, ioGIF, ioJPEG, ioPCX, ioBMP, ioPNG, ioTGA, ioWEBP, ioAVIF, ioJXL}) {
    EXPECT_NE(pageOfFileType(type), ppNone) << type;
    EXPECT_EQ(fileTypeOfPage(pageOfFileType(type)), type);
  }
  EXPECT_EQ(pageOfFileType(ioPXM), ppNone);
  EXPECT_EQ(pageOfFileType(ioHEIF), ppNone) << "read only";
}

// Default parameters open with JXL quality 90. Storing the WEBP page leaves AVIF_Quality at its
// default 60. JXL quality 100 stores distance 0, which reads back as 100.
TEST(PreviewRules, TheNewerFormatsPagesStoreQualityLosslessAndSpeed) {
  TIOParams params;
  TPreviewWork work = workFromParams(params, true);
  EXPECT_EQ(work.JXL_Quality, 90) << "distance 1 is quality 90";
  work.WEBP_Quality = 33;
  work.WEBP_Lossless = true;
  work.AVIF_Quality = 44;
  work.AVIF_Speed = 9;
  work.JXL_Quality = 100;
  storeWork(ppWEBP, work, params);
  EXPECT_EQ(params.WEBP_Quality, 33);
  EXPECT_TRUE(params.WEBP_Lossless);
  EXPECT_EQ(params.AVIF_Quality, 60) << "only the page's own fields";
  storeWork(ppAVIF, work, params);
  EXPECT_EQ(params.AVIF_Speed, 9);
  EXPECT_EQ(params.FileType, ioAVIF);
  storeWork(ppJXL, work, params);
  EXPECT_EQ(params.JXL_Distance, 0) << "quality 100 is lossless";
  EXPECT_EQ(workFromParams(params, true).JXL_Quality, 100);
}

// Packs each pixel as 0xRRGGBB into a set, so its size is the count of distinct colours.
std::set<uint32_t> coloursOf(const TIEBitmap& bitmap) {
  std::set<uint32_t> colours;
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x) {
      const TRGB c = bitmap.GetPixels_ie24RGB(x, y);
      colours.insert(uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b);
    }
  return colours;
}

// Red rises with x and green with y. Blue is (x + y) * 4 wrapped to 8 bits, which gives a 64 by 48
// image well over 256 colours.
void fillGradient(TIEBitmap& bitmap, int width, int height) {
  bitmap.Allocate(width, height, ie24RGB);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      bitmap.SetPixels_ie24RGB(x, y, TRGB{uint8_t(x * 255 / width), uint8_t(y * 255 / height), uint8_t((x + y) * 4)});
}

// reduceColors must leave at most n and at least 2 colours.
TEST(PreviewRules, ReducingColoursLeavesAtMostThatMany) {
  for (int n : {2, 16, 256}) {
    TIEBitmap bitmap;
    fillGradient(bitmap, 64, 48);
    ASSERT_GT(coloursOf(bitmap).size(), 256u);
    reduceColors(bitmap, n);
    EXPECT_LE(coloursOf(bitmap).size(), size_t(n));
    EXPECT_GE(coloursOf(bitmap).size(), 2u);
  }
}

class PreviewsDialogTest : public ::testing::Test {
 protected:
  // Sets the US locale for the size texts and restores the system one on destruction. The 32 by 20
  // image has rows of 96 bytes, 1920 bytes in all.
  PreviewsDialogTest() {
    test::qtApp();
    QLocale::setDefault(kUS);
    fillGradient(bitmap, 32, 20);  // rows of 96 bytes
  }
  ~PreviewsDialogTest() override { QLocale::setDefault(QLocale::system()); }

  // The result of a PNG page with its opening colours, used as the reference for lossless results.
  QImage bitmapImage() {
    TfIOPreviews dialog(io, ppPNG);
    dialog.show();
    return dialog.resultImage();
  }

  // Selecting all first makes the typed text replace the box's content instead of adding to it.
  void typeQuality(TfIOPreviews& dialog, const QString& text) {
    dialog.qualityEdit()->selectAll();
    QTest::keyClicks(dialog.qualityEdit(), text);
  }

  TIEBitmap bitmap;
  TImageIO io{&bitmap};
};

TEST_F(PreviewsDialogTest, TheQualityBoxAndTrackBarClampTogether) {
  TfIOPreviews dialog(io, ppJPEG);
  EXPECT_EQ(dialog.qualityEdit()->text(), "80");
  EXPECT_EQ(dialog.qualitySlider()->value(), 80);
  // 150 is clamped to 100 in both the slider and the box, and "abc" becomes 50. Moving the slider
  // updates the box and the working value.
  typeQuality(dialog, "150");
  EXPECT_EQ(dialog.qualitySlider()->value(), 100);
  EXPECT_EQ(dialog.qualityEdit()->text(), "100");
  typeQuality(dialog, "abc");
  EXPECT_EQ(dialog.qualitySlider()->value(), 50);
  EXPECT_EQ(dialog.qualityEdit()->text(), "50");
  dialog.qualitySlider()->setValue(12);
  EXPECT_EQ(dialog.qualityEdit()->text(), "12");
  EXPECT_EQ(dialog.work().JPEG_Quality, 12);
}

// Cancel writes nothing, leaving quality 80 and FileType PNG. OK stores quality 30 and the page's
// FileType, JPEG.
TEST_F(PreviewsDialogTest, OkStoresTheChoiceAndCancelWritesNothing) {
  io.Params().FileType = ioPNG;
  {
    TfIOPreviews dialog(io, ppJPEG);
    dialog.qualitySlider()->setValue(30);
    dialog.cancelButton()->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
  }
  EXPECT_EQ(io.Params().JPEG_Quality, 80);
  EXPECT_EQ(io.Params().FileType, ioPNG);
  {
    TfIOPreviews dialog(io, ppJPEG);
    dialog.qualitySlider()->setValue(30);
    dialog.okButton()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
  }
  EXPECT_EQ(io.Params().JPEG_Quality, 30);
  EXPECT_EQ(io.Params().FileType, ioJPEG);
}

TEST_F(PreviewsDialogTest, ApplyStoresWithoutClosingAndDisablesItself) {
  TfIOPreviews hidden(io, ppGIF);
  EXPECT_TRUE(hidden.applyButton()->isHidden()) << "no Apply unless asked for";

  // Apply starts disabled. A change enables it, and clicking stores 16 colours as 4 bits and
  // disables it again.
  TfIOPreviews dialog(io, ppGIF, {.ApplyButton = true});
  EXPECT_FALSE(dialog.applyButton()->isEnabled());
  dialog.list("Colors")->setCurrentText("16");
  EXPECT_TRUE(dialog.applyButton()->isEnabled());
  dialog.applyButton()->click();
  EXPECT_EQ(io.Params().BitsPerSample, 4);
  EXPECT_FALSE(dialog.applyButton()->isEnabled());
}

TEST_F(PreviewsDialogTest, TheTIFFListsTurnEachOtherBack) {
  TfIOPreviews dialog(io, ppTIFF);
  QComboBox* compression = dialog.list("Compression");
  QComboBox* colors = dialog.list("Colors");
  ASSERT_TRUE(compression && colors);
  // G4Fax turns the colours to 2, then 256 colours turns the compression back to Uncompressed. OK
  // stores 8 bits in one sample.
  compression->setCurrentText("G4Fax");
  EXPECT_EQ(colors->currentText(), "2");
  colors->setCurrentText("256");
  EXPECT_EQ(compression->currentText(), "Uncompressed");
  dialog.okButton()->click();
  EXPECT_EQ(io.Params().TIFF_Compression, ioTIFF_UNCOMPRESSED);
  EXPECT_EQ(io.Params().BitsPerSample, 8);
  EXPECT_EQ(io.Params().SamplesPerPixel, 1);
}

TEST_F(PreviewsDialogTest, OpeningShowsBothSizesAndTheDecodedResult) {
  TfIOPreviews dialog(io, ppJPEG);
  // The original size is 32 * 20 * 3 = 1920 bytes. Showing the dialog runs the preview once,
  // without touching io's own quality.
  EXPECT_EQ(dialog.originalSizeLabel()->text(), "1,920 bytes");
  dialog.show();
  EXPECT_EQ(dialog.previewRuns(), 1);
  EXPECT_TRUE(dialog.compressedSizeLabel()->text().endsWith(" bytes")) << dialog.compressedSizeLabel()->text().toStdString();
  EXPECT_FALSE(dialog.resultImage().isNull());
  EXPECT_EQ(io.Params().JPEG_Quality, 80) << "the preview writes with a record of its own";
}

std::set<QRgb> coloursOf(const QImage& image) {
  std::set<QRgb> colours;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) colours.insert(image.pixel(x, y));
  return colours;
}

// Each page's colour choice caps the distinct colours in the result. The 256-colour TIFF result is
// grey, and the BMP page's opening 16M keeps the source's colour count.
TEST_F(PreviewsDialogTest, TheResultImitatesTheChosenColours) {
  const struct {
    TPreviewParams page;
    const char* colours;
    size_t most;
  } cases[] = {{ppPNG, "B/W", 2}, {ppGIF, "16", 16}, {ppBMP, "256", 256}, {ppPCX, "16", 16}, {ppTGA, "256", 256}};
  for (const auto& c : cases) {
    TfIOPreviews dialog(io, c.page);
    dialog.show();
    dialog.list("Colors")->setCurrentText(c.colours);
    dialog.previewButton()->click();
    EXPECT_EQ(dialog.resultImage().size(), QSize(32, 20)) << c.page;
    EXPECT_LE(coloursOf(dialog.resultImage()).size(), c.most) << c.page;
  }

  TfIOPreviews tiff(io, ppTIFF);
  tiff.show();
  tiff.list("Colors")->setCurrentText("256");
  tiff.previewButton()->click();
  for (QRgb c : coloursOf(tiff.resultImage())) ASSERT_TRUE(qRed(c) == qGreen(c) && qGreen(c) == qBlue(c)) << "8-bit TIFF is grey";

  TfIOPreviews bmp(io, ppBMP);
  bmp.show();
  EXPECT_EQ(coloursOf(bmp.resultImage()).size(), coloursOf(bitmap).size()) << "16M keeps every colour";
}

TEST_F(PreviewsDialogTest, TheChosenQualityIsWhatTheNextSaveWrites) {
  TfIOPreviews dialog(io, ppJPEG);
  typeQuality(dialog, "30");
  dialog.okButton()->click();
  test::ScratchDir dir;
  ASSERT_TRUE(io.SaveToFile(dir / "out.jpg"));
  // Runs the external identify command to read the quality estimate from the written JPEG.
  const auto quality = test::run({"/usr/bin/identify", "-format", "%Q", (dir / "out.jpg").string()});
  ASSERT_EQ(quality.exitCode, 0);
  EXPECT_EQ(quality.output, "30");
}

// Each lossy page shows the written file decoded; a lower quality writes a smaller file.
TEST_F(PreviewsDialogTest, TheNewerFormatsPagesShowTheDecodedResultAndItsSize) {
  // WEBP and JXL pages have a lossless box; only AVIF has a Speed list.
  const struct {
    TPreviewParams page;
    bool lossless, speed;
  } cases[] = {{ppWEBP, true, false}, {ppAVIF, false, true}, {ppJXL, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    TfIOPreviews dialog(io, c.page);
    EXPECT_EQ(dialog.losslessBox() != nullptr, c.lossless);
    EXPECT_EQ(dialog.list("Speed") != nullptr, c.speed);
    dialog.show();
    ASSERT_FALSE(dialog.resultImage().isNull());
    EXPECT_EQ(dialog.resultImage().size(), QSize(32, 20));
    // Takes the leading number of the size label as the written byte count.
    const auto bytesOf = [&] { return dialog.compressedSizeLabel()->text().split(' ').first().toInt(); };
    typeQuality(dialog, "95");
    dialog.previewButton()->click();
    const int high = bytesOf();
    typeQuality(dialog, "5");
    dialog.previewButton()->click();
    EXPECT_LT(bytesOf(), high);
    // The lossless result must equal the reference image exactly.
    if (c.lossless) {
      dialog.losslessBox()->setChecked(true);
      dialog.previewButton()->click();
      EXPECT_EQ(dialog.resultImage(), bitmapImage()) << "lossless keeps every colour";
    }
    dialog.okButton()->click();
    EXPECT_EQ(io.Params().FileType, fileTypeOfPage(c.page));
  }
}

TEST_F(PreviewsDialogTest, TheSaveDialogsAdvancedButtonOpensTheJPEGPage) {
  setParametersDialog([](TImageIO& target, TPreviewParams page, QWidget* parent) {
    return DoPreviews(target, page, parent);
  });
  test::ScratchDir dir;
  QStringList pages;
  // The outer timer runs in the save dialog's modal loop. The inner one must be queued before the
  // Advanced click, because the click does not return until the parameters dialog it opens is
  // closed.
  QTimer::singleShot(0, [&] {
    auto* save = qobject_cast<TIEFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(save, nullptr);
    QTimer::singleShot(0, [&] {
      auto* previews = qobject_cast<TfIOPreviews*>(QApplication::activeModalWidget());
      ASSERT_NE(previews, nullptr);
      EXPECT_EQ(previews->qualityEdit()->text(), "80");
      pages << QString::number(previews->page());
      typeQuality(*previews, "30");
      previews->okButton()->click();
    });
    save->advancedButton()->click();
    // The name is chosen only after the parameters dialog closes; the accepted name gets ".jpg"
    // and quality 30 is kept.
    save->files()->selectFile(QString::fromStdString((dir / "photo").string()));
    static_cast<QDialog*>(save->files())->accept();
  });
  TIEFileDialogOptions options;
  options.InitialDir = QString::fromStdString(dir.path().string());
  const QString name = ExecuteSaveDialog(io, options);
  setParametersDialog({});
  EXPECT_EQ(pages, QStringList{QString::number(ppJPEG)});
  ASSERT_TRUE(name.endsWith("photo.jpg")) << name.toStdString();
  EXPECT_EQ(io.Params().JPEG_Quality, 30);
}

TEST_F(PreviewsDialogTest, TheResultFollowsTheSourcesZoomAndScroll) {
  TfIOPreviews dialog(io, ppPNG);
  dialog.show();
  TPreviewImageView* source = dialog.sourceView();
  TPreviewImageView* result = dialog.resultView();
  // The small image opens enlarged, and the result view copies the source's zoom.
  EXPECT_GT(source->zoom(), 1.0) << "a small image is enlarged to fit";
  EXPECT_EQ(result->zoom(), source->zoom());

  const QPoint middle = source->rect().center();
  // One wheel step up over the centre zooms the source in.
  QWheelEvent wheel(middle, source->mapToGlobal(middle), {}, {0, 120}, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                    false);
  const double before = source->zoom();
  QApplication::sendEvent(source, &wheel);
  EXPECT_GT(source->zoom(), before);
  const QPointF zoomedOrigin = source->origin();
  QTest::mousePress(source, Qt::LeftButton, {}, middle);
  QMouseEvent drag(QEvent::MouseMove, middle + QPointF(7, 5), source->mapToGlobal(middle + QPointF(7, 5)),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  // Dragging by (7, 5) moves the origin by the same amount, and the result view follows both zoom
  // and origin.
  QApplication::sendEvent(source, &drag);
  EXPECT_EQ(source->origin(), zoomedOrigin + QPointF(7, 5));
  EXPECT_EQ(result->zoom(), source->zoom());
  EXPECT_EQ(result->origin(), source->origin());

  dialog.previewButton()->click();
  EXPECT_EQ(result->origin(), source->origin()) << "a new result keeps the view";
}

TEST_F(PreviewsDialogTest, TheLastSizeIsRememberedButNeverBelowTheSmallest) {
  QSize smallest;
  {
    TfIOPreviews dialog(io, ppGIF);
    smallest = dialog.minimumSize();
    EXPECT_GE(smallest.width(), 540);
    EXPECT_GE(smallest.height(), 390);
    dialog.show();
    // The size left here is what the next dialog of the same page opens with. The minimum is at
    // least 540 by 390.
    dialog.resize(smallest + QSize(60, 40));
  }
  TfIOPreviews again(io, ppGIF);
  EXPECT_EQ(again.size(), smallest + QSize(60, 40));
  again.show();
  // Resizing below the minimum leaves the dialog at the minimum.
  again.resize(smallest - QSize(100, 100));
  EXPECT_EQ(again.size(), smallest) << "the user cannot make it smaller";
}

TEST_F(PreviewsDialogTest, ThreeQuickChangesWithTheLockMakeOnePreview) {
  // The lock hides the Preview button. Three changes inside the delay are merged into one run once
  // it expires.
  TfIOPreviews dialog(io, ppJPEG, {.LockPreview = true});
  dialog.show();
  EXPECT_TRUE(dialog.previewButton()->isHidden());
  const int before = dialog.previewRuns();
  for (int quality : {10, 20, 30}) dialog.qualitySlider()->setValue(quality);
  QTest::qWait(TfIOPreviews::kPreviewDelayMs + 400);
  EXPECT_EQ(dialog.previewRuns(), before + 1);
}

TEST_F(PreviewsDialogTest, WithoutTheLockOnlyThePreviewButtonRunsIt) {
  TfIOPreviews dialog(io, ppPNG);
  dialog.show();
  const int before = dialog.previewRuns();
  // Without the lock, a change starts no run even after the delay; only the button does. Checking
  // the lock box hides the button.
  dialog.list("Colors")->setCurrentText("B/W");
  QTest::qWait(TfIOPreviews::kPreviewDelayMs + 200);
  EXPECT_EQ(dialog.previewRuns(), before);
  ASSERT_TRUE(dialog.previewButton()->isVisible());
  dialog.previewButton()->click();
  EXPECT_EQ(dialog.previewRuns(), before + 1);
  dialog.lockBox()->setChecked(true);
  EXPECT_TRUE(dialog.previewButton()->isHidden());
}

TEST_F(PreviewsDialogTest, EveryControlHasItsCaptionAsName) {
  // Every button, list, check box, line edit and slider needs an accessible name.
  for (TPreviewParams page : {ppJPEG, ppTIFF, ppGIF, ppBMP, ppPCX, ppPNG, ppTGA}) {
    TfIOPreviews dialog(io, page, {.ApplyButton = true});
    for (QWidget* w : dialog.findChildren<QWidget*>()) {
      if (!qobject_cast<QPushButton*>(w) && !qobject_cast<QComboBox*>(w) && !qobject_cast<QCheckBox*>(w) &&
          !qobject_cast<QLineEdit*>(w) && !qobject_cast<QSlider*>(w))
        continue;
      // Skips the widgets a combo box builds inside itself.
      if (w->parent() && qobject_cast<QComboBox*>(w->parent())) continue;  // the list's own parts
      EXPECT_FALSE(w->accessibleName().isEmpty()) << page << " " << w->metaObject()->className();
    }
  }
}

TEST_F(PreviewsDialogTest, DoPreviewsConvertsTheBitmapAndNeedsAPage) {
  TIEBitmap empty;
  TImageIO none{&empty};
  // A bitmap with no pixels opens no dialog.
  EXPECT_FALSE(DoPreviews(none, ppJPEG));

  io.Params().FileType = ioPXM;
  // With ppNone the page comes from FileType, and PXM has none, so no dialog opens.
  EXPECT_FALSE(DoPreviews(io, ppNone)) << "no page for the parameters' format: no dialog";

  bitmap.SetPixelFormat(ie8p);
  io.Params().FileType = ioGIF;
  TPreviewParams shown = ppNone;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<TfIOPreviews*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    shown = dialog->page();
    dialog->cancelButton()->click();
  });
  // The page comes from FileType (GIF). The palette bitmap is converted to 24-bit before showing,
  // the conversion stays after cancel, and cancel returns false.
  EXPECT_FALSE(DoPreviews(io, ppNone));
  EXPECT_EQ(shown, ppGIF);
  EXPECT_EQ(bitmap.PixelFormat(), ie24RGB) << "the conversion stays after a cancel";
}

}  // namespace
}  // namespace vm
