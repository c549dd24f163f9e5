#include "platform/desktop/shell_integration.h"

namespace vm {

TWallpaperStyle wallpaperStyleOfItem(int itemIndex) {
  switch (itemIndex) {
    case 1: return wsTile;
    case 2: return wsStretch;
    case 3: return wsSpan;  // "填充": one picture across every monitor
    case 4: return wsKeepAspect;
    default: return wsCentre;
  }
}

}  // namespace vm
