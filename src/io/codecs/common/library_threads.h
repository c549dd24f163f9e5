// How many threads an outside codec library may use for one image: the machine's cores, as
// the engine's own workers use them, within a bound that keeps a few big decodes from
// flooding the machine.
#pragma once

#include <algorithm>
#include <thread>

namespace vm {

inline int libraryThreads() { return int(std::clamp(std::thread::hardware_concurrency(), 1u, 16u)); }

}  // namespace vm
