// Hand-built object files for the tests: a little-endian byte builder that remembers where
// named fields lie (so that a test can spoil one of them), and the block around a body.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace vm::test {

class Bytes {
 public:
  Bytes& i32(int32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(uint32_t(v) >> (8 * i)));
    return *this;
  }
  Bytes& u8(uint8_t v) {
    b.push_back(v);
    return *this;
  }
  Bytes& f64(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    i32(int32_t(uint32_t(bits)));
    return i32(int32_t(uint32_t(bits >> 32)));
  }
  Bytes& raw(const std::string& s) {
    b.insert(b.end(), s.begin(), s.end());
    return *this;
  }
  Bytes& raw(const std::vector<uint8_t>& v) {
    b.insert(b.end(), v.begin(), v.end());
    return *this;
  }
  Bytes& zeros(size_t n) {
    b.insert(b.end(), n, 0);
    return *this;
  }
  // Text as bytes (old versions) or UTF-16 units, after its count.
  Bytes& text(const std::u16string& s, bool wide) {
    i32(int32_t(s.size()));
    for (char16_t c : s) {
      u8(uint8_t(c));
      if (wide) u8(uint8_t(c >> 8));
    }
    return *this;
  }
  // A font flag of 1 and the logical-font record: height, weight, italic, face.
  Bytes& font(int height, int weight, bool italic, const std::u16string& face, bool wide) {
    u8(1).i32(height).zeros(12).i32(weight).u8(italic).zeros(7);
    for (size_t i = 0; i < 32; ++i) {
      const char16_t c = i < face.size() ? face[i] : 0;
      u8(uint8_t(c));
      if (wide) u8(uint8_t(c >> 8));
    }
    return *this;
  }
  // Remembers the position of the next byte under a name.
  Bytes& mark(const std::string& name) {
    marks[name] = b.size();
    return *this;
  }
  void setI32(const std::string& name, int32_t v) {
    for (int i = 0; i < 4; ++i) b[marks.at(name) + size_t(i)] = uint8_t(uint32_t(v) >> (8 * i));
  }
  void setU8(const std::string& name, uint8_t v) { b[marks.at(name)] = v; }

  std::vector<uint8_t> b;
  std::map<std::string, size_t> marks;
};

inline std::vector<uint8_t> deflated(const std::vector<uint8_t>& body) {
  uLongf n = compressBound(uLong(body.size()));
  std::vector<uint8_t> out(n);
  compress(out.data(), &n, body.data(), uLong(body.size()));
  out.resize(n);
  return out;
}

// "IEV", the version, the length, the scale factor (an Integer in version 49), the picture
// slots as given (count and entries), then the body deflated.
inline std::vector<uint8_t> block(uint8_t version, const Bytes& pictures, const Bytes& body) {
  Bytes out;
  out.raw("IEV").u8(version).mark("length").i32(0);
  if (version == 49) {
    out.i32(1);
  } else {
    out.f64(1.0);
  }
  out.raw(pictures.b).raw(deflated(body.b));
  out.setI32("length", int32_t(out.b.size()));
  return out.b;
}

}  // namespace vm::test
