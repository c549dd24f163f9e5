/*
 * Registers a small outside format with the global registry on the first call to fakeFormat(), and
 * supplies its reader, writer and probe for the layout "VMT", width byte, height byte, then grey
 * rows. The reader and writer read the shared FakeFormat switches on every call, so a test sets
 * readerDpi or writer before a load or save and must reset them afterwards. Reader failures and
 * the FailsMidway writer go through TProgressRec::fail, while ThrowsMidway lets an exception leave
 * the writer.
 */
#include "fake_format.h"

#include <stdexcept>

#include "io/format_registry.h"
#include "io/stream_reader.h"

namespace vm::test {
namespace {

// Reads and checks the whole header before touching params, so bad magic or a short header fails
// with nothing set; a preview stops once the size and resolution are in params, without
// allocating.
void readFake(TIEStream& stream, TIEBitmap& bitmap, TIOParams& params, TProgressRec& progress, bool preview) {
  StreamReader r(stream);
  char magic[3];
  r.read(magic, 3);
  // Separate declarators run in order, so width is read before height, each from one byte (0 to
  // 255).
  const int width = r.u8(), height = r.u8();
  if (!r.ok() || std::string_view(magic, 3) != "VMT") return progress.fail("not a fake image");
  params.Width = width;
  params.Height = height;
  // The raw switch value goes to params; load_test shows the engine replacing a value below 2 with
  // 300.
  params.SetDpiX(fakeFormat().readerDpi);
  params.SetDpiY(fakeFormat().readerDpi);
  if (preview) return;
  if (!bitmap.Allocate(width, height, ie8g)) return progress.failOverLimit(width, height);
  progress.startUnits(height);
  // The loop stops at the first short read, and the check after it turns that into a failure.
  for (int y = 0; y < height && r.ok(); ++y) {
    r.read(bitmap.Scanline(y), size_t(width));
    progress.advance();
  }
  if (!r.ok()) progress.fail("fake image ends early");
}

void writeFake(TIEStream& stream, const TIEBitmap& bitmap, TIOParams&, TProgressRec& progress) {
  // The header goes out before the mode is checked, so a failing or throwing writer leaves a file
  // with a header and no rows.
  const uint8_t header[] = {'V', 'M', 'T', uint8_t(bitmap.Width()), uint8_t(bitmap.Height())};
  stream.WriteAll(header, sizeof header);
  switch (fakeFormat().writer) {
    case FakeWriterMode::FailsMidway: return progress.fail("the disk is full");
    case FakeWriterMode::ThrowsMidway: throw std::runtime_error("writer broke");
    case FakeWriterMode::Works: break;
  }
  progress.startUnits(bitmap.Height());
  for (int y = 0; y < bitmap.Height(); ++y) {
    stream.WriteAll(bitmap.Scanline(y), size_t(bitmap.Width()));
    progress.advance();
  }
}

// The probe reads three bytes from the stream's current position; fewer than three bytes or other
// magic gives false, and the int argument is not used.
bool tryFake(TIEStream& stream, int) {
  char magic[3] = {};
  return stream.Read(magic, 3) == 3 && std::string_view(magic, 3) == "VMT";
}

}  // namespace

FakeFormat& fakeFormat() {
  static FakeFormat format;
  // A function-local static is initialised once, so the row is added to IEFileFormats() only on
  // the first call, and every call returns the same FakeFormat.
  static const bool registered = [] {
    TIEFileFormatInfo info;
    info.FileType = ioFakeFormat;
    info.FullName = "Fake Test Image";
    info.Extensions = "VMT;VMT2";
    info.InternalFormat = false;
    info.ReadFunction = readFake;
    info.WriteFunction = writeFake;
    info.TryFunction = tryFake;
    // Only 8-bit grey is accepted as a write format, whatever the bool argument.
    info.WritesPixelFormat = [](TIEPixelFormat f, bool) { return f == ie8g; };
    IEFileFormats().add(info);
    return true;
  }();
  (void)registered;
  return format;
}

}  // namespace vm::test
