#include "io/codecs/metafile/metafile.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "io/codecs/metafile/metafile_player.h"
#include "io/codecs/metafile/record_reader.h"
#include "io/stream.h"

namespace vm {
namespace {

constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr uint32_t kEmfSignature = 0x464D4520;  // " EMF"
constexpr uint32_t kEmfPlusSignature = 0x2B464D45;  // "EMF+"
constexpr uint16_t kWmfSetWindowOrg = 0x020B;
constexpr uint16_t kWmfSetWindowExt = 0x020C;

// A size in pixels from a 64-bit or floating value: negative sizes count by their magnitude,
// sizes past the int range as the largest int.
int pixelSize(double v) {
  v = std::fabs(v);
  if (!(v < double(INT_MAX))) return INT_MAX;
  return int(std::lround(v));
}

// The standard WMF header at `at`: type 1 or 2, header size 9 words.
bool wmfHeaderAt(RecordReader in, size_t at, MetafileHeader& header) {
  in.seek(at);
  const uint16_t type = in.u16(), words = in.u16();
  in.u16();  // version
  in.u32();  // size in words
  header.objectCount = in.u16();
  in.u32();  // largest record
  in.u16();  // parameter count
  header.recordsStart = at + 18;
  return in.ok() && (type == 1 || type == 2) && words == 9;
}

// A WMF without a bounding box: its window from the first records that set it, one pixel per
// unit.
void wmfWindowFromRecords(std::span<const uint8_t> data, MetafileHeader& header) {
  RecordReader in(data, header.recordsStart);
  bool haveExtent = false;
  for (int i = 0; i < 4096 && in.remaining() >= 6 && !haveExtent; ++i) {
    const size_t start = in.position();
    const uint64_t bytes = uint64_t(in.u32()) * 2;
    const uint16_t function = in.u16();
    if (bytes < 6 || bytes > in.remaining() + 6 || function == 0) break;
    if (function == kWmfSetWindowOrg || function == kWmfSetWindowExt) {
      const int y = in.i16(), x = in.i16();
      if (function == kWmfSetWindowOrg) {
        header.windowLeft = x;
        header.windowTop = y;
      } else {
        header.windowRight = header.windowLeft + x;
        header.windowBottom = header.windowTop + y;
        haveExtent = true;
      }
    }
    in.seek(start + size_t(bytes));
  }
  if (!haveExtent) header.windowRight = header.windowLeft, header.windowBottom = header.windowTop;
  header.deviceWidth = std::fabs(header.windowRight - header.windowLeft);
  header.deviceHeight = std::fabs(header.windowBottom - header.windowTop);
}

// The frame: the window on the reference device, unless the records draw beyond it (by more
// than the pixel a smoothed edge may spill); then what they draw.
void frameWmf(std::span<const uint8_t> data, MetafileHeader& header) {
  QRectF frame(0, 0, header.deviceWidth, header.deviceHeight);
  const auto drawn = measureWmf(data, header);
  if (drawn && !frame.adjusted(-1, -1, 1, 1).contains(*drawn)) frame = *drawn;
  header.left = frame.left();
  header.top = frame.top();
  header.right = frame.right();
  header.bottom = frame.bottom();
  header.width = pixelSize(frame.width());
  header.height = pixelSize(frame.height());
}

bool parseWmf(std::span<const uint8_t> data, MetafileHeader& header) {
  RecordReader in(data);
  if (in.u32() == kPlaceableKey) {
    in.u16();  // handle
    const int16_t left = in.i16(), top = in.i16(), right = in.i16(), bottom = in.i16();
    const uint16_t unitsPerInch = in.u16();
    if (!wmfHeaderAt(in, 22, header)) return false;
    header.type = MetafileType::PlaceableWmf;
    header.windowLeft = left;
    header.windowTop = top;
    header.windowRight = right;
    header.windowBottom = bottom;
    const double inch = unitsPerInch ? unitsPerInch : 1440;
    header.deviceWidth = std::fabs((double(right) - left) * 96 / inch);
    header.deviceHeight = std::fabs((double(bottom) - top) * 96 / inch);
  } else {
    if (!wmfHeaderAt(in, 0, header)) return false;
    header.type = MetafileType::Wmf;
    wmfWindowFromRecords(data, header);
  }
  frameWmf(data, header);
  return true;
}

bool parseEmf(std::span<const uint8_t> data, MetafileHeader& header) {
  RecordReader in(data);
  const uint32_t type = in.u32(), size = in.u32();
  const int32_t bounds[4] = {in.i32(), in.i32(), in.i32(), in.i32()};
  const int32_t frame[4] = {in.i32(), in.i32(), in.i32(), in.i32()};
  const uint32_t signature = in.u32();
  in.seek(56);
  header.objectCount = in.u16();
  in.seek(72);
  const int32_t devicePixels[2] = {in.i32(), in.i32()};
  const int32_t deviceMm[2] = {in.i32(), in.i32()};
  if (!in.ok() || type != 1 || signature != kEmfSignature || size < 88 || size > data.size() || size % 4) return false;
  header.type = MetafileType::Emf;
  header.recordsStart = size;
  // The frame at the reference device's resolution; the bounds when that cannot be used.
  if (devicePixels[0] > 0 && devicePixels[1] > 0 && deviceMm[0] > 0 && deviceMm[1] > 0 && frame[2] != frame[0] &&
      frame[3] != frame[1]) {
    const double pxPerMmX = double(devicePixels[0]) / deviceMm[0], pxPerMmY = double(devicePixels[1]) / deviceMm[1];
    header.pixelsPerMm = (pxPerMmX + pxPerMmY) / 2;
    header.left = frame[0] * pxPerMmX / 100;
    header.top = frame[1] * pxPerMmY / 100;
    header.right = frame[2] * pxPerMmX / 100;
    header.bottom = frame[3] * pxPerMmY / 100;
  } else {
    header.left = bounds[0];
    header.top = bounds[1];
    header.right = double(bounds[2]) + 1;
    header.bottom = double(bounds[3]) + 1;
  }
  header.width = pixelSize(header.right - header.left);
  header.height = pixelSize(header.bottom - header.top);
  // EMF+ records travel in a comment right after the header; the first is the EMF+ header,
  // whose flag bit 0 marks a dual file.
  in.seek(size);
  const uint32_t nextType = in.u32();
  in.u32();  // record size
  in.u32();  // comment size
  const uint32_t identifier = in.u32();
  const uint16_t plusType = in.u16(), plusFlags = in.u16();
  if (in.ok() && nextType == 70 && identifier == kEmfPlusSignature && plusType == 0x4001)
    header.type = plusFlags & 1 ? MetafileType::EmfPlusDual : MetafileType::EmfPlusOnly;
  return true;
}

}  // namespace

TIEMetafile::TIEMetafile(const std::filesystem::path& fileName) {
  TIEFileStream stream(fileName, TIEFileStream::Mode::Read);
  *this = TIEMetafile(stream);
}

TIEMetafile::TIEMetafile(TIEStream& stream) {
  const int64_t size = stream.Remaining();
  if (size <= 0 || uint64_t(size) > kMaxBytes) return;
  fData.resize(size_t(size));
  fData.resize(stream.Read(fData.data(), fData.size()));
  parse();
}

TIEMetafile::TIEMetafile(std::vector<uint8_t> bytes) : fData(std::move(bytes)) {
  if (fData.size() <= kMaxBytes) parse();
}

void TIEMetafile::parse() {
  fHeader = MetafileHeader{};
  if (!parseWmf(fData, fHeader) && !parseEmf(fData, fHeader)) fHeader = MetafileHeader{};
}

void TIEMetafile::Draw(QPainter& painter, int width, int height) const {
  if (IsWmf()) playWmf(fData, fHeader, painter, width, height);
  else if (fHeader.type != MetafileType::None) playEmf(fData, fHeader, painter, width, height);
}

}  // namespace vm
