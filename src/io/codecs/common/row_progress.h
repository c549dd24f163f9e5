// Progress per row for codecs that report a percentage only when it changes: the value after
// each row is Trunc(rows done x (100 / rows)), the factor computed once.
#pragma once

#include "io/codec.h"

namespace vm {

class RowProgress {
 public:
  RowProgress(TProgressRec& progress, int rows) : progress_(progress) { progress_.startUnits(rows); }

  // Reports the row just done; false when the operation is to stop.
  bool rowDone() {
    const int per = int(progress_.per1 * ++progress_.val);
    if (per != last_) {
      last_ = per;
      progress_.report(per);
    }
    return !progress_.aborted();
  }

 private:
  TProgressRec& progress_;
  int last_ = -1;
};

}  // namespace vm
