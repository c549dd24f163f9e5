// Timings of the real program for benchmarks, printed on standard output: the time from
// process start to the first painted frame, and the time from a "next image" key press to
// the painted frame of that image while browsing at reading pace.
#pragma once

namespace vm {

class TForm18;

// Prints "first frame: N ms" once the view has painted for the first time (with the image,
// when one is being opened), then quits.
void timeFirstFrame(TForm18& form, bool expectImage);

// After the first frame, presses Right on the view `steps` times, paceMs apart, and prints
// "next image: N ms" for each step and the median, then quits.
void timeBrowsing(TForm18& form, int steps, int paceMs);

}  // namespace vm
