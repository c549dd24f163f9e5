// The program's look: the Fusion style with a fixed palette built from the system colour
// table, so that windows and screenshots look the same on every machine and theme.
#pragma once

class QApplication;

namespace vm {

void applyAppStyle(QApplication& app);

}  // namespace vm
