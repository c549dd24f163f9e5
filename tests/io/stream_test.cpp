// Streams and the checked reader every codec reads through: short reads fail cleanly and
// stay failed, values come in both byte orders, and files that cannot be opened say so.
#include <gtest/gtest.h>

#include "image/exception.h"
#include "io/stream.h"
#include "io/stream_reader.h"
#include "support/test_support.h"

namespace vm::test {
namespace {

// Over the bytes 01..10: u16le reads 01 02 as 0x0201 and u16be reads 03 04 as 0x0304. After 13
// bytes and a skip of 0E, i16le reads 0F 10 as 0x100F, leaving 0 of 16.
TEST(StreamReader, ReadsBothByteOrders) {
  const std::vector<uint8_t> bytes = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10};
  TIEMemoryStream stream = TIEMemoryStream::View(bytes);
  StreamReader r(stream);
  EXPECT_EQ(r.u16le(), 0x0201);
  EXPECT_EQ(r.u16be(), 0x0304);
  EXPECT_EQ(r.u32le(), 0x08070605u);
  EXPECT_EQ(r.u32be(), 0x090A0B0Cu);
  EXPECT_EQ(r.u8(), 0x0D);
  EXPECT_TRUE(r.skip(1));
  EXPECT_EQ(r.i16le(), int16_t(0x100F));
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(r.remaining(), 0);
  // Seeking back to 0 rereads the same bytes as 64-bit values in both orders.
  r.seek(0);
  EXPECT_EQ(r.u64be(), 0x0102030405060708u);
  EXPECT_EQ(r.u64le(), 0x100F0E0D0C0B0A09u);
}

TEST(StreamReader, AShortReadFailsStickilyWithZeros) {
  const std::vector<uint8_t> bytes = {0xAA, 0xBB, 0xCC};
  TIEMemoryStream stream = TIEMemoryStream::View(bytes);
  StreamReader r(stream);
  // Four bytes are needed but three remain, so the read gives 0 and marks the reader failed.
  EXPECT_EQ(r.u32le(), 0u) << "only three bytes left";
  EXPECT_TRUE(r.failed());
  // Once failed, every later read gives zero, read() zero-fills its destination and returns false,
  // and even seek(0) fails.
  EXPECT_EQ(r.u8(), 0) << "a failed reader reads nothing more";
  uint8_t buffer[4] = {1, 2, 3, 4};
  EXPECT_FALSE(r.read(buffer, 4));
  EXPECT_EQ(buffer[0] | buffer[1] | buffer[2] | buffer[3], 0) << "the destination is zero-filled";
  EXPECT_FALSE(r.seek(0)) << "and stays failed";

  TIEMemoryStream again = TIEMemoryStream::View(bytes);
  StreamReader s(again);
  // Skipping past the end fails the reader just as a short read does.
  EXPECT_FALSE(s.skip(4));
  EXPECT_TRUE(s.failed());
  TIEMemoryStream third = TIEMemoryStream::View(bytes);
  StreamReader t(third);
  EXPECT_FALSE(t.skip(-1)) << "no skipping backwards";
  uint8_t some[8];
  TIEMemoryStream fourth = TIEMemoryStream::View(bytes);
  StreamReader u(fourth);
  // readSome returns the 3 bytes that exist and does not mark the reader failed.
  EXPECT_EQ(u.readSome(some, 8), 3u) << "readSome takes what there is without failing";
  EXPECT_TRUE(u.ok());
}

// Writing at position 5 of a 3-byte stream grows it to 6, with the gap at 3 and 4 zero-filled.
TEST(Streams, MemoryStreamsGrowAndViewsAreReadOnly) {
  TIEMemoryStream stream;
  EXPECT_TRUE(stream.WriteText("abc"));
  stream.Seek(5);
  EXPECT_TRUE(stream.WriteAll("z", 1));
  EXPECT_EQ(stream.Size(), 6);
  EXPECT_EQ(stream.Data()[3], 0) << "a gap is zero-filled";
  stream.Seek(0);
  EXPECT_EQ(stream.ReadByte(), 'a');
  EXPECT_EQ(stream.Remaining(), 5);

  const std::vector<uint8_t> bytes = {1};
  // A view over a vector is read-only. ReadByte gives -1 at the end, and a negative seek fails.
  TIEMemoryStream view = TIEMemoryStream::View(bytes);
  EXPECT_FALSE(view.WriteAll("x", 1));
  EXPECT_EQ(view.ReadByte(), 1);
  EXPECT_EQ(view.ReadByte(), -1);
  EXPECT_FALSE(view.Seek(-1));
}

TEST(Streams, FilesReadBackWhatWasWrittenAndReportOpenFailures) {
  ScratchDir dir;
  writeFile(dir / "a.bin", std::string("hello"));
  TIEFileStream in(dir / "a.bin", TIEFileStream::Mode::Read);
  EXPECT_EQ(in.Size(), 5);
  // The zero-initialised buffer ends the string after the 5 bytes read from the 8 asked for.
  char buffer[8] = {};
  EXPECT_EQ(in.Read(buffer, 8), 5u);
  EXPECT_EQ(std::string(buffer), "hello");
  EXPECT_TRUE(in.Seek(1));
  EXPECT_EQ(in.ReadByte(), 'e');
  EXPECT_EQ(in.Position(), 2);

  try {
    TIEFileStream missing(dir / "nope.bin", TIEFileStream::Mode::Read);
    FAIL();
  } catch (const EIEException& e) {
    // The message holds the quoted path followed by the system's description of the error.
    EXPECT_EQ(std::string(e.what()), "Cannot open file \"" + (dir / "nope.bin").string() + "\". No such file or directory");
  }
  // Creating a file in a missing folder raises as well.
  EXPECT_THROW(TIEFileStream(dir / "no" / "x.bin", TIEFileStream::Mode::Create), EIEException);
}

}  // namespace
}  // namespace vm::test
