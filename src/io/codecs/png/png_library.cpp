#include "io/codecs/png/png_library.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include "io/stream.h"

namespace vm {
namespace {

using IoState = PngSession::IoState;

// libpng callbacks. The error callback leaves by longjmp; the read callback may too (through
// png_error), so neither holds C++ objects.
void onError(png_structp png, png_const_charp message) {
  auto* state = static_cast<IoState*>(png_get_error_ptr(png));
  std::snprintf(state->message, sizeof state->message, "%s", message ? message : "libpng error");
  png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

void readData(png_structp png, png_bytep data, size_t length) {
  auto* state = static_cast<IoState*>(png_get_io_ptr(png));
  if (state->stream->Read(data, length) != length) png_error(png, "Read Error");
}

void writeData(png_structp png, png_bytep data, size_t length) {
  auto* state = static_cast<IoState*>(png_get_io_ptr(png));
  if (!state->shortWrite && state->stream->Write(data, length) != length) state->shortWrite = true;
}

void flushData(png_structp) {}

// libpng sizes the buffer of an ancillary chunk (iTXt, for one) from the length the chunk
// declares, before reading it. Allocations above the largest row libpng can need (1000000
// pixels of 16-bit RGBA, with its own margins) are refused: the chunk is then skipped or the
// read fails cleanly.
constexpr png_alloc_size_t kLargestAllocation = png_alloc_size_t(32) << 20;

png_voidp allocate(png_structp, png_alloc_size_t size) { return size <= kLargestAllocation ? std::malloc(size) : nullptr; }

void release(png_structp, png_voidp block) { std::free(block); }

// The only setjmp: where libpng's error handler lands.
bool pngGuard(png_structp png, void (*call)(void*), void* context) {
  if (setjmp(png_jmpbuf(png))) return false;
  call(context);
  return true;
}

}  // namespace

PngSession::PngSession(Mode mode, TIEStream& stream) : mode_(mode) {
  io_.stream = &stream;
  if (mode == Mode::Read) {
    png_ = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &io_, onError, onWarning, nullptr, allocate, release);
    if (png_) png_set_read_fn(png_, &io_, readData);
  } else {
    png_ = png_create_write_struct_2(PNG_LIBPNG_VER_STRING, &io_, onError, onWarning, nullptr, allocate, release);
    if (png_) png_set_write_fn(png_, &io_, writeData, flushData);
  }
  if (png_) info_ = png_create_info_struct(png_);
}

PngSession::~PngSession() {
  if (!png_) return;
  png_infop* info = info_ ? &info_ : nullptr;
  if (mode_ == Mode::Read) {
    png_destroy_read_struct(&png_, info, nullptr);
  } else {
    png_destroy_write_struct(&png_, info);
  }
}

bool PngSession::guardCall(void (*call)(void*), void* context) { return pngGuard(png_, call, context); }

}  // namespace vm
