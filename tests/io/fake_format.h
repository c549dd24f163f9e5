// A small format registered from outside the engine (InternalFormat false), so that the
// dispatch of outside rows, probes and writers can be tested, and writers can be made to fail.
//
// File layout: "VMT", width byte, height byte, then width x height grey bytes, top row first.
#pragma once

#include <functional>

#include "io/codec.h"

namespace vm::test {

inline constexpr int ioFakeFormat = 900;

// How the fake writer behaves: write the file, or fail / throw after its header.
enum class FakeWriterMode { Works, FailsMidway, ThrowsMidway };

struct FakeFormat {
  FakeWriterMode writer = FakeWriterMode::Works;
  int readerDpi = 0;  // the resolution the reader reports (below 2: the engine's default)
};

// Registers the format once and returns its behaviour switches (reset them after use).
FakeFormat& fakeFormat();

}  // namespace vm::test
