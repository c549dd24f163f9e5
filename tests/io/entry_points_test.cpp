// The per-format entry points of TImageIO: each reads and writes its own format whatever the
// file name says, in the file and the stream form; TIFF and GIF loads give the image count,
// -1 when the data are not of their format, the others true or false.
#include <gtest/gtest.h>

#include "image/exception.h"
#include "io/image_io.h"
#include "support/test_support.h"

namespace vm::test {
namespace {

using std::filesystem::path;

// A member entry point called through a plain function; a bool result reads as 1 or 0.
template <auto Member>
int onFile(TImageIO& io, const path& p) {
  return int((io.*Member)(p));
}
template <auto Member>
int onStream(TImageIO& io, TIEStream& s) {
  return int((io.*Member)(s));
}

struct EntryPoints {
  const char* name;
  int fileType;
  bool countsImages;  // TIFF and GIF: the load gives the image count, -1 on failure
  bool succeeds;  // false: there is no reader, every load fails
  int (*loadFile)(TImageIO&, const path&);
  int (*loadStream)(TImageIO&, TIEStream&);
  int (*saveFile)(TImageIO&, const path&) = nullptr;  // none: the format has no writer
  int (*saveStream)(TImageIO&, TIEStream&) = nullptr;
};

using IO = TImageIO;
const EntryPoints kEntryPoints[] = {
    {"TIFF", ioTIFF, true, true, onFile<&IO::LoadFromFileTIFF>, onStream<&IO::LoadFromStreamTIFF>,
     onFile<&IO::SaveToFileTIFF>, onStream<&IO::SaveToStreamTIFF>},
    {"GIF", ioGIF, true, true, onFile<&IO::LoadFromFileGIF>, onStream<&IO::LoadFromStreamGIF>,
     onFile<&IO::SaveToFileGIF>, onStream<&IO::SaveToStreamGIF>},
    {"Jpeg", ioJPEG, false, true, onFile<&IO::LoadFromFileJpeg>, onStream<&IO::LoadFromStreamJpeg>,
     onFile<&IO::SaveToFileJpeg>, onStream<&IO::SaveToStreamJpeg>},
    {"PCX", ioPCX, false, true, onFile<&IO::LoadFromFilePCX>, onStream<&IO::LoadFromStreamPCX>,
     onFile<&IO::SaveToFilePCX>, onStream<&IO::SaveToStreamPCX>},
    {"BMP", ioBMP, false, true, onFile<&IO::LoadFromFileBMP>, onStream<&IO::LoadFromStreamBMP>,
     onFile<&IO::SaveToFileBMP>, onStream<&IO::SaveToStreamBMP>},
    {"ICO", ioICO, false, true, onFile<&IO::LoadFromFileICO>, onStream<&IO::LoadFromStreamICO>,
     onFile<&IO::SaveToFileICO>, onStream<&IO::SaveToStreamICO>},
    {"CUR", ioCUR, false, true, onFile<&IO::LoadFromFileCUR>, onStream<&IO::LoadFromStreamCUR>},
    {"PNG", ioPNG, false, true, onFile<&IO::LoadFromFilePNG>, onStream<&IO::LoadFromStreamPNG>,
     onFile<&IO::SaveToFilePNG>, onStream<&IO::SaveToStreamPNG>},
    {"DCX", ioDCX, false, false, onFile<&IO::LoadFromFileDCX>, onStream<&IO::LoadFromStreamDCX>},
    {"TGA", ioTGA, false, true, onFile<&IO::LoadFromFileTGA>, onStream<&IO::LoadFromStreamTGA>,
     onFile<&IO::SaveToFileTGA>, onStream<&IO::SaveToStreamTGA>},
    {"PXM", ioPXM, false, true, onFile<&IO::LoadFromFilePXM>, onStream<&IO::LoadFromStreamPXM>,
     onFile<&IO::SaveToFilePXM>, onStream<&IO::SaveToStreamPXM>},
};

TIEBitmap sample() { return noiseBitmap(6, 4, ie24RGB, 11); }

// ICO data with the type word changed to 2 is a cursor file.
std::vector<uint8_t> cursorBytes(const TIEBitmap& image) {
  TIEBitmap copy(image);
  TImageIO io(&copy);
  TIEMemoryStream stream;
  EXPECT_TRUE(io.SaveToStreamICO(stream));
  auto bytes = stream.TakeData();
  bytes[2] = 2;
  return bytes;
}

// Writes the format's fixture: through its own file entry point, or for the cursor, which has
// no writer, an icon retyped.
std::filesystem::path writeFixture(const EntryPoints& e, const TIEBitmap& image, const ScratchDir& dir) {
  const auto path = dir / (std::string(e.name) + ".data");  // an extension no format has
  if (!e.saveFile) {
    writeFile(path, cursorBytes(image));
    return path;
  }
  TIEBitmap copy(image);
  TImageIO io(&copy);
  EXPECT_TRUE(e.saveFile(io, path)) << io.LastError();
  EXPECT_EQ(io.Params().FileType, e.fileType);
  return path;
}

TEST(EntryPoints, EachFormatReadsBackWhatItsWriterWrote) {
  const TIEBitmap image = sample();
  ScratchDir dir;
  for (const EntryPoints& e : kEntryPoints) {
    if (!e.succeeds) continue;
    SCOPED_TRACE(e.name);
    const auto path = writeFixture(e, image, dir);
    TIEBitmap loaded;
    TImageIO io(&loaded);
    EXPECT_EQ(e.loadFile(io, path), 1) << io.LastError();
    EXPECT_EQ(io.Params().FileType, e.fileType);
    EXPECT_EQ(io.Params().FileName, path);
    EXPECT_EQ(loaded.Width(), image.Width());
    EXPECT_EQ(loaded.Height(), image.Height());
  }
}

TEST(EntryPoints, StreamTwinsReadBackWhatTheirWriterWrote) {
  const TIEBitmap image = sample();
  for (const EntryPoints& e : kEntryPoints) {
    if (!e.succeeds) continue;
    SCOPED_TRACE(e.name);
    std::vector<uint8_t> bytes;
    if (e.saveStream) {
      TIEBitmap copy(image);
      TImageIO writer(&copy);
      TIEMemoryStream out;
      ASSERT_TRUE(e.saveStream(writer, out)) << writer.LastError();
      EXPECT_EQ(writer.Params().FileType, e.fileType);
      bytes = out.TakeData();
    } else {
      bytes = cursorBytes(image);
    }
    TIEBitmap loaded;
    TImageIO io(&loaded);
    TIEMemoryStream in(bytes);
    EXPECT_EQ(e.loadStream(io, in), 1) << io.LastError();
    EXPECT_EQ(io.Params().FileType, e.fileType);
    EXPECT_TRUE(io.Params().FileName.empty());
    EXPECT_EQ(loaded.Width(), image.Width());
  }
}

// Data of another format fail in every entry point: -1 for the counting ones, false for the
// others; the format without a reader fails the same way.
TEST(EntryPoints, DataOfAnotherFormatFail) {
  const TIEBitmap image = sample();
  ScratchDir dir;
  const auto pnm = dir / "other.png";  // the name does not choose the reader
  {
    TIEBitmap copy(image);
    TImageIO io(&copy);
    ASSERT_TRUE(io.SaveToFilePXM(pnm));
  }
  for (const EntryPoints& e : kEntryPoints) {
    if (e.fileType == ioPXM) continue;
    SCOPED_TRACE(e.name);
    const int failure = e.countsImages ? -1 : 0;
    TIEBitmap loaded;
    TImageIO io(&loaded);
    EXPECT_EQ(e.loadFile(io, pnm), failure);
    EXPECT_TRUE(io.Aborting());
    EXPECT_FALSE(io.LastError().empty());
    TIEMemoryStream in(readFile(pnm));
    EXPECT_EQ(e.loadStream(io, in), failure);
  }
}

TEST(EntryPoints, MissingFileRaisesWithAbortingSet) {
  ScratchDir dir;
  TIEBitmap loaded;
  TImageIO io(&loaded);
  EXPECT_THROW(io.LoadFromFileGIF(dir / "missing.gif"), EIEException);
  EXPECT_TRUE(io.Aborting());
}

TEST(EntryPoints, SaveIgnoresTheNameExtension) {
  TIEBitmap image = sample();
  TImageIO io(&image);
  ScratchDir dir;
  ASSERT_TRUE(io.SaveToFileBMP(dir / "picture.png"));
  EXPECT_EQ(readFile(dir / "picture.png").at(0), 'B');
  EXPECT_EQ(io.Params().FileType, ioBMP);
}

}  // namespace
}  // namespace vm::test
