/*
 * Supplies the default MemoDialogs through Qt's font and colour dialogs, converting the memo's
 * format and colour to Qt types and back; one function-local instance serves every caller.
 */
#include "vect/memo_dialogs.h"

#include <QColorDialog>
#include <QFontDialog>

#include "platform/qt_color.h"
#include "vect/text_format.h"

namespace vm {

namespace {

class PlatformMemoDialogs final : public MemoDialogs {
 public:
  bool chooseFont(TIECharInfo& format) override {
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, qFontOf(format));
    if (ok) takeFont(format, chosen);
    return ok;
  }
  bool chooseColor(TColor& color) override {
    const QColor chosen = QColorDialog::getColor(qColorOf(color));
    // QColorDialog returns an invalid colour when the user cancels.
    if (!chosen.isValid()) return false;
    color = tColorOf(chosen);
    return true;
  }
};

}  // namespace

MemoDialogs& platformMemoDialogs() {
  static PlatformMemoDialogs dialogs;
  return dialogs;
}

}  // namespace vm
