// Time since the process started (as the kernel recorded its start), for start-up timings.
#pragma once

namespace vm {

double millisecondsSinceProcessStart();

}  // namespace vm
