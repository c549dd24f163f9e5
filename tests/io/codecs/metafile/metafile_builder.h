// Small WMF and EMF files built record by record for the tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vm::test {

inline uint32_t colorRef(int r, int g, int b) { return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16; }

// A 24-bit DIB: its 40-byte header and its rows, bottom row first unless topDown.
struct Dib {
  std::vector<uint8_t> header, rows;
  std::vector<uint8_t> packed() const {
    auto all = header;
    all.insert(all.end(), rows.begin(), rows.end());
    return all;
  }
};
// pixels[y][x] are colour references, top row first.
inline Dib dib24(const std::vector<std::vector<uint32_t>>& pixels, bool topDown = false) {
  const int height = int(pixels.size()), width = int(pixels[0].size());
  Dib d;
  const int32_t header[] = {40, width, topDown ? -height : height, 1 | 24 << 16, 0, 0, 0, 0, 0, 0};
  for (int32_t v : header)
    for (int i = 0; i < 4; ++i) d.header.push_back(uint8_t(uint32_t(v) >> (8 * i)));
  for (int i = 0; i < height; ++i) {
    const auto& row = pixels[size_t(topDown ? i : height - 1 - i)];
    for (uint32_t c : row) d.rows.insert(d.rows.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
    d.rows.resize((d.rows.size() + 3) / 4 * 4, 0);
  }
  return d;
}

// An EMF whose frame is width x height pixels of a reference device of 10 pixels per mm.
class EmfBuilder {
 public:
  EmfBuilder(int width, int height, int handles = 16) {
    const int32_t header[] = {1, 88, 0, 0, width - 1, height - 1, 0, 0, width * 10, height * 10, 0x464D4520,
                              0x10000, 0, 0, handles, 0, 0, 0, 1000, 1000, 100, 100};
    for (int32_t v : header) put(uint32_t(v));
    records_ = 1;
  }
  // A record of the given type with 32-bit fields.
  EmfBuilder& record(uint32_t type, const std::vector<int32_t>& fields) {
    put(type);
    put(uint32_t(8 + 4 * fields.size()));
    for (int32_t v : fields) put(uint32_t(v));
    ++records_;
    return *this;
  }
  // A record whose fields end with a DIB: the four fields at dibPlace (header offset and size,
  // rows offset and size) are set to where the DIB follows the fields.
  EmfBuilder& withDib(uint32_t type, std::vector<int32_t> fields, size_t dibPlace, const Dib& dib) {
    const int32_t headerAt = int32_t(8 + 4 * fields.size());
    fields[dibPlace] = headerAt;
    fields[dibPlace + 1] = int32_t(dib.header.size());
    fields[dibPlace + 2] = headerAt + int32_t(dib.header.size());
    fields[dibPlace + 3] = int32_t(dib.rows.size());
    record(type, fields);
    patch(data_, data_.size() - 4 * fields.size() - 4, uint32_t(8 + 4 * fields.size() + dib.header.size() + dib.rows.size()));
    data_.insert(data_.end(), dib.header.begin(), dib.header.end());
    data_.insert(data_.end(), dib.rows.begin(), dib.rows.end());
    return *this;
  }
  // Raw bytes as a record (for damaged records).
  EmfBuilder& raw(const std::vector<uint8_t>& bytes) {
    data_.insert(data_.end(), bytes.begin(), bytes.end());
    return *this;
  }
  EmfBuilder& brush(int index, uint32_t color) { return record(39, {index, 0, int32_t(color), 0}); }
  EmfBuilder& pen(int index, int style, int width, uint32_t color) {
    return record(38, {index, style, width, 0, int32_t(color)});
  }
  EmfBuilder& select(uint32_t index) { return record(37, {int32_t(index)}); }
  EmfBuilder& nullPen() { return select(0x80000008); }
  EmfBuilder& rectangle(int l, int t, int r, int b) { return record(43, {l, t, r, b}); }
  EmfBuilder& ellipse(int l, int t, int r, int b) { return record(42, {l, t, r, b}); }
  // EMR_POLYGON16 and friends: bounds, count, 16-bit points.
  EmfBuilder& poly16(uint32_t type, const std::vector<std::pair<int, int>>& points) {
    std::vector<int32_t> fields = {0, 0, 0, 0, int32_t(points.size())};
    for (size_t i = 0; i < points.size(); i += 2) {
      const auto lo = points[i];
      const auto hi = i + 1 < points.size() ? points[i + 1] : std::pair<int, int>{0, 0};
      fields.push_back(int32_t(uint32_t(uint16_t(lo.first)) | uint32_t(uint16_t(lo.second)) << 16));
      if (i + 1 < points.size())
        fields.push_back(int32_t(uint32_t(uint16_t(hi.first)) | uint32_t(uint16_t(hi.second)) << 16));
    }
    return record(type, fields);
  }
  // EMR_EXTTEXTOUTW at (x, y).
  EmfBuilder& text(int x, int y, const std::u16string& s) {
    std::vector<int32_t> fields = {0, 0, 0, 0, 1, 0, 0, x, y, int32_t(s.size()), 76, 0, 0, 0, 0, 0, 0};
    for (size_t i = 0; i < s.size(); i += 2)
      fields.push_back(int32_t(uint32_t(s[i]) | uint32_t(i + 1 < s.size() ? s[i + 1] : 0) << 16));
    return record(84, fields);
  }
  EmfBuilder& font(int index, int height, const std::u16string& face = u"Sans") {
    std::vector<int32_t> fields = {index, height, 0, 0, 0, 400, 0, 0};
    std::u16string name = face;
    name.resize(32, u'\0');
    for (size_t i = 0; i < 32; i += 2) fields.push_back(int32_t(uint32_t(name[i]) | uint32_t(name[i + 1]) << 16));
    return record(82, fields);
  }

  std::vector<uint8_t> bytes() const {
    EmfBuilder done = *this;
    done.record(14, {0, 16, 20});
    auto out = done.data_;
    patch(out, 48, uint32_t(out.size()));
    patch(out, 52, done.records_);
    return out;
  }

 private:
  void put(uint32_t v) {
    for (int i = 0; i < 4; ++i) data_.push_back(uint8_t(v >> (8 * i)));
  }
  static void patch(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + size_t(i)] = uint8_t(v >> (8 * i));
  }
  std::vector<uint8_t> data_;
  uint32_t records_ = 0;
};

// A placeable WMF whose bounding box is width x height units at 96 units per inch (pixels).
class WmfBuilder {
 public:
  WmfBuilder(int width, int height, int objects = 8) {
    put32(0x9AC6CDD7);
    const uint16_t placeable[] = {0, 0, 0, uint16_t(width), uint16_t(height), 96, 0, 0, 0};
    for (uint16_t v : placeable) put16(v);
    const uint16_t header[] = {1, 9, 0x300, 0, 0, uint16_t(objects), 0, 0, 0};
    for (uint16_t v : header) put16(v);
  }
  // A record: function and 16-bit parameters, in the file's order.
  WmfBuilder& record(uint16_t function, const std::vector<int> params) {
    put32(uint32_t(3 + params.size()));
    put16(function);
    for (int v : params) put16(uint16_t(v));
    return *this;
  }
  // A record whose 16-bit parameters are followed by bytes (a packed DIB), padded to a word.
  WmfBuilder& record(uint16_t function, const std::vector<int> params, std::vector<uint8_t> bytes) {
    bytes.resize((bytes.size() + 1) / 2 * 2, 0);
    put32(uint32_t(3 + params.size() + bytes.size() / 2));
    put16(function);
    for (int v : params) put16(uint16_t(v));
    return raw(bytes);
  }
  WmfBuilder& raw(const std::vector<uint8_t>& bytes) {
    data_.insert(data_.end(), bytes.begin(), bytes.end());
    return *this;
  }
  WmfBuilder& brush(uint32_t color) { return record(0x02FC, {0, int(color & 0xFFFF), int(color >> 16), 0}); }
  WmfBuilder& pen(int style, int width, uint32_t color) {
    return record(0x02FA, {style, width, 0, int(color & 0xFFFF), int(color >> 16)});
  }
  WmfBuilder& select(int index) { return record(0x012D, {index}); }
  WmfBuilder& rectangle(int l, int t, int r, int b) { return record(0x041B, {b, r, t, l}); }
  WmfBuilder& ellipse(int l, int t, int r, int b) { return record(0x0418, {b, r, t, l}); }
  WmfBuilder& textOut(int x, int y, const std::string& s) {
    std::vector<int> params = {int(s.size())};
    std::string padded = s;
    if (padded.size() % 2) padded.push_back('\0');
    for (size_t i = 0; i < padded.size(); i += 2) params.push_back(uint8_t(padded[i]) | uint8_t(padded[i + 1]) << 8);
    params.push_back(y);
    params.push_back(x);
    return record(0x0521, params);
  }
  std::vector<uint8_t> bytes() const {
    WmfBuilder done = *this;
    done.record(0, {});
    return done.data_;
  }

 private:
  void put16(uint16_t v) {
    data_.push_back(uint8_t(v));
    data_.push_back(uint8_t(v >> 8));
  }
  void put32(uint32_t v) {
    put16(uint16_t(v));
    put16(uint16_t(v >> 16));
  }
  std::vector<uint8_t> data_;
};

}  // namespace vm::test
