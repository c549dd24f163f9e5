// The font and colour choices the memo editor offers (Ctrl+F, Ctrl+G), behind an interface
// that tests replace. The default asks with the platform's dialogs.
#pragma once

#include "vect/vobject.h"

namespace vm {

class MemoDialogs {
 public:
  virtual ~MemoDialogs() = default;
  // Lets the user change name, height, style and colour of format; false when cancelled.
  virtual bool chooseFont(TIECharInfo& format) = 0;
  // Lets the user change color; false when cancelled.
  virtual bool chooseColor(TColor& color) = 0;
};

// The dialogs of the platform (QFontDialog, QColorDialog).
MemoDialogs& platformMemoDialogs();

}  // namespace vm
