// The engine's error for failures with a defined message (a file that cannot be created, an
// invalid handle). Bad image data never throws: codecs abort the load instead.
#pragma once

#include <stdexcept>
#include <string>

namespace vm {

class EIEException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace vm
