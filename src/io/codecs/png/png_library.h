// The binding to libpng: read and write structures that take their data from the engine's
// streams, and the one place where libpng's error handling (a longjmp out of its error
// callback) meets C++.
//
// Every libpng call that may report an error runs inside PngSession::guard. The jump lands in
// a small C-style function (pngGuard) and skips only libpng's frames, the stream callbacks and
// the guarded call itself, none of which holds an object that needs destruction; the guarded
// calls must keep it that way (no std::string, no vector, no exception).
#pragma once

#include <png.h>

#include <string>

namespace vm {

class TIEStream;

class PngSession {
 public:
  enum class Mode { Read, Write };
  // Creates the structures with the library's own version string; check created().
  PngSession(Mode mode, TIEStream& stream);
  ~PngSession();
  PngSession(const PngSession&) = delete;
  PngSession& operator=(const PngSession&) = delete;

  bool created() const { return png_ != nullptr && info_ != nullptr; }
  png_structp png() const { return png_; }
  png_infop info() const { return info_; }

  // Runs call() with libpng's error handler armed: false when libpng reported an error.
  template <typename Call>
  bool guard(Call&& call) {
    return guardCall([](void* context) { (*static_cast<Call*>(context))(); }, &call);
  }
  // The library's message for the last error.
  std::string message() const { return io_.message; }
  // Writing: the stream took fewer bytes than it was given.
  bool shortWrite() const { return io_.shortWrite; }

  // Plain data shared with libpng's callbacks.
  struct IoState {
    TIEStream* stream = nullptr;
    bool shortWrite = false;
    char message[160] = "";
  };

 private:
  bool guardCall(void (*call)(void*), void* context);

  Mode mode_;
  IoState io_;
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
};

}  // namespace vm
