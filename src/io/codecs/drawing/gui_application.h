// Text in metafiles and SVG drawings is laid out with Qt's font database, which needs a QGuiApplication.
#pragma once

namespace vm {

// Creates an offscreen QGuiApplication when the program has none (once per process).
void ensureGuiApplication();

}  // namespace vm
