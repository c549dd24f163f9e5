// The file named on the command line, decoded on a thread of its own while Qt starts and the
// window is built; the start-up show takes the result.
#pragma once

#include <QString>
#include <future>

#include "document/decode_job.h"

namespace vm {

// Starts decoding file: nothing (an invalid future) for an empty name, and nothing for
// metafiles, which Qt draws and which therefore wait for the application. Call it before the
// application exists.
std::future<DecodeResult> startDecoding(const QString& file);

}  // namespace vm
