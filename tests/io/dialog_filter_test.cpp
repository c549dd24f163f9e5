// The file dialogs' filters from the registry: golden texts for the viewer's dialogs, and the
// rules for leading entries, videos, limits and extended pairs.
#include <gtest/gtest.h>

#include "io/dialog_filter.h"
#include "io/file_types.h"

namespace vm {
namespace {

// A registry of the engine's own formats (other tests in this program add rows to the global
// one; the viewer also adds the metafile reader).
std::string filter(DialogFilterRequest r) { return buildDialogFilter(FormatRegistry(), r); }

// The registry with readers for the layer formats, which this engine does not read.
FormatRegistry withLayerReaders() {
  // A fresh registry, returned by value, so the readers set below belong to this registry only and
  // not to the one other tests use.
  FormatRegistry registry;
  // Each of the four codes gets a do-nothing reader, which is enough for the filter to count it as
  // readable; byCode may give null, and a code with no row is skipped.
  for (int fileType : {ioLYR, ioPSD, ioSVG, ioPDF})
    if (TIEFileFormatInfo* row = registry.byCode(fileType))
      row->ReadFunction = [](TIEStream&, TIEBitmap&, TIOParams&, TProgressRec&, bool) {};
  return registry;
}

// The all-formats pair (JPEG's masks first), the all-files pair, then JPEG and the other
// readable formats in registry order (SVG only where its renderer is installed).
TEST(DialogFilter, TheViewersOpenDialogInChinese) {
  // Only the language differs from the default open request: in the golden text it changes just
  // the two leading labels, while every format name stays in English.
  DialogFilterRequest r;
  r.language = msChinese;
  EXPECT_EQ(filter(r),
            "一般图像文件|*.jpg;*.jpeg;*.jpe;*.jif;*.tif;*.tiff;*.fax;*.g3n;*.g3f;*.xif;*.gif;*.pcx;*.bmp;*.dib;*.rle;"
            "*.ico;*.cur;*.png;*.tga;*.targa;*.vda;*.icb;*.vst;*.pix;*.pxm;*.ppm;*.pgm;*.pbm;"
            "*.crw;*.cr2;*.dng;*.nef;*.raw;*.raf;*.x3f;*.orf;*.srf;*.mrw;*.dcr;*.bay;*.pef;"
            "*.sr2;*.arw;*.kdc;*.mef;*.3fr;*.k25;*.erf;*.cam;*.cs1;*.dc2;*.dcs;*.fff;*.mdc;*.mos;*.nrw;*.ptx;*.pxn;*.rdc;*.rw2;*.rwl;*.iiq;*.srw;"
            "*.heic;*.heif;*.heics;*.avcs;*.heifs;*.webp;*.avif;*.avifs;*.jxl|所有文件 (*.*)|*.*"
            "|JPEG Image (*.jpg;*.jpeg;*.jpe;*.jif)|*.jpg;*.jpeg;*.jpe;*.jif"
            "|TIFF Image (*.tif;*.tiff;*.fax;*.g3n;*.g3f;*.xif)|*.tif;*.tiff;*.fax;*.g3n;*.g3f;*.xif"
            "|GIF Image (*.gif)|*.gif|PaintBrush (*.pcx)|*.pcx|Windows Bitmap (*.bmp;*.dib;*.rle)|*.bmp;*.dib;*.rle"
            "|Windows Icon (*.ico)|*.ico|Windows Cursor (*.cur)|*.cur|Portable Network Graphics (*.png)|*.png"
            "|Targa Image (*.tga;*.targa;*.vda;*.icb;*.vst;*.pix)|*.tga;*.targa;*.vda;*.icb;*.vst;*.pix"
            "|Portable Pixmap, Graymap, Bitmap (*.pxm;*.ppm;*.pgm;*.pbm)|*.pxm;*.ppm;*.pgm;*.pbm"
            "|Camera Raw Image (*.cr2;*.crw;*.dng;*.nef;*.raw;*.orf;*.nrw...)|*.crw;*.cr2;*.dng;*.nef;*.raw;*.raf;*.x3f;*.orf;*.srf;*.mrw;*.dcr;*.bay;*.pef;"
            "*.sr2;*.arw;*.kdc;*.mef;*.3fr;*.k25;*.erf;*.cam;*.cs1;*.dc2;*.dcs;*.fff;*.mdc;*.mos;*.nrw;*.ptx;*.pxn;*.rdc;*.rw2;*.rwl;*.iiq;*.srw"
            "|High Efficiency Image File (*.heic;*.heif;*.heics;*.avcs;*.heifs)|*.heic;*.heif;*.heics;*.avcs;*.heifs"
            "|WebP (*.webp)|*.webp|AV1 Image File (*.avif;*.avifs)|*.avif;*.avifs|JPEG XL (*.jxl)|*.jxl");
}

// The label names seven extensions and ends in "...", while the pattern after it starts the full
// list in registry order (crw before cr2), so a label need not match its pattern.
TEST(DialogFilter, CameraRawShowsAShortList) {
  FormatRegistry registry;
  registry.byCode(ioRAW)->ReadFunction = [](TIEStream&, TIEBitmap&, TIOParams&, TProgressRec&, bool) {};
  // {} is the default request: an open dialog listing all formats, with English labels.
  const std::string f = buildDialogFilter(registry, {});
  EXPECT_NE(f.find("|Camera Raw Image (*.cr2;*.crw;*.dng;*.nef;*.raw;*.orf;*.nrw...)|*.crw;*.cr2;*.dng;"),
            std::string::npos);
}

TEST(DialogFilter, TheSaveDialogListsWritableFormatsWithJpegFirst) {
  DialogFilterRequest r;
  r.save = true;
  const std::string f = filter(r);
  // A save filter has no all-formats pair, so JPEG's entry opens the text and TIFF follows.
  EXPECT_TRUE(f.starts_with("JPEG Image (*.jpg;*.jpeg;*.jpe;*.jif)|*.jpg;*.jpeg;*.jpe;*.jif|TIFF Image (")) << f;
  EXPECT_NE(f.find("|Portable Network Graphics (*.png)|*.png"), std::string::npos);
  EXPECT_EQ(f.find("Windows Metafile"), std::string::npos) << "no writer for metafiles";
  EXPECT_EQ(f.find("All Files"), std::string::npos);

  // A limit drops every other entry and both leading pairs, leaving one entry with no separator
  // around it.
  r.limitToFileType = ioPNG;
  EXPECT_EQ(filter(r), "Portable Network Graphics (*.png)|*.png") << "a limit keeps its entry alone";
}

TEST(DialogFilter, VideosLimitsAndExtendedPairs) {
  DialogFilterRequest r;
  // With videos only, the all-formats pattern is built from the video extensions alone.
  r.showFormats = iesfVideosOnly;
  EXPECT_EQ(filter(r),
            "All Graphics Files|*.avi;*.mpeg;*.mpg;*.wmv|All Files (*.*)|*.*|Windows Video (*.avi)|*.avi"
            "|MPEG Video (*.mpeg;*.mpg)|*.mpeg;*.mpg|Windows Media Video (*.wmv)|*.wmv");
  r.save = true;
  EXPECT_EQ(filter(r), "Windows Video (*.avi)|*.avi") << "the save dialog offers no MPEG or WMV";

  // The request is reset so the save flag from above does not carry over.
  r = {};
  r.showFormats = iesfVideosOnly;
  r.limitToFileType = ioWMV;
  r.extendedFilters = "Mine (*.abc)|*.abc;*.abd";
  // With a limit, its entry comes first and the leading pairs follow it; the extended extensions
  // join the all-formats pattern, but the extended pair is not listed as an entry of its own.
  EXPECT_EQ(filter(r), "Windows Media Video (*.wmv)|*.wmv|All Graphics Files|*.avi;*.mpeg;*.mpg;*.wmv;*.abc;*.abd|"
                       "All Files (*.*)|*.*");

  // -1 removes the limit set above.
  r.limitToFileType = -1;
  r.showFormats = iesfAllOnly;
  const std::string all = filter(r);
  EXPECT_TRUE(all.starts_with("All Files (*.*)|*.*|JPEG Image")) << "no all-formats pair with iesfAllOnly";
  // The extended pair comes after every registry entry.
  EXPECT_TRUE(all.ends_with("|Windows Video (*.avi)|*.avi|MPEG Video (*.mpeg;*.mpg)|*.mpeg;*.mpg"
                            "|Windows Media Video (*.wmv)|*.wmv|Mine (*.abc)|*.abc;*.abd"));
}

TEST(DialogFilter, LayerFormatsComeFirstWhenAsked) {
  const FormatRegistry registry = withLayerReaders();
  DialogFilterRequest r;
  r.showFormats = iesfLayerFormatsOnly;
  EXPECT_EQ(buildDialogFilter(registry, r),
            "All Graphics Files|*.ien;*.ielyr;*.lyr;*.psd;*.psb;*.svg;*.pdf|All Files (*.*)|*.*"
            "|Layers File (*.ien;*.ielyr;*.lyr)|*.ien;*.ielyr;*.lyr|Photoshop PSD (*.psd;*.psb)|*.psd;*.psb"
            "|Scalable Vector Graphics (*.svg)|*.svg|Adobe PDF (*.pdf)|*.pdf");

  // Priority moves the layer formats ahead of the rest without pulling JPEG to the front; the
  // check on PSD makes sure a moved entry is not listed a second time in its registry place.
  r.showFormats = iesfLayerFormatsPriority;
  const std::string f = buildDialogFilter(registry, r);
  const size_t pdf = f.find("|Adobe PDF"), jpeg = f.find("|JPEG Image"), tiff = f.find("|TIFF Image");
  ASSERT_NE(pdf, std::string::npos);
  EXPECT_LT(pdf, tiff);
  EXPECT_LT(tiff, jpeg) << "JPEG keeps its registry place";
  EXPECT_EQ(f.find("|Photoshop PSD", f.find("|Photoshop PSD") + 1), std::string::npos) << "listed once";
}

}  // namespace
}  // namespace vm
