// A memo being edited without a widget: a monospaced face (DejaVu Sans Mono) makes every
// advance the same, so cursor moves by position are exact.
#pragma once

#include <gtest/gtest.h>

#include <optional>

#include "vect/memo_editor.h"
#include "vect/text_format.h"
#include "view/qt_app.h"

namespace vm::test {

inline constexpr TColor kRed = 0x0000FF;

class MemoEditorTest : public ::testing::Test {
 protected:
  MemoEditorTest() {
    qtApp();
    memo.Kind = iekMEMO;
    memo.x1 = memo.y1 = 0;
    memo.x2 = 400;
    memo.y2 = 200;
    memo.LogFont.emplace();
    memo.LogFont->FaceName = QStringLiteral("DejaVu Sans Mono");
    memo.LogFont->Height = -14;
    memo.PenColor = kRed;
    memo.FontLocked = false;
  }
  // Starts editing memo with text already in it (formatted in the memo's default).
  MemoEditor& edit(const QString& text = QString()) {
    memo.Text = text;
    memo.TextFormat.clear();
    memo.TextFormatRef.clear();
    editor.emplace(memo);
    editor->onBeep = [this] { ++beeps; };
    return *editor;
  }
  void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier) { editor->keyDown(k, mods); }
  const TIECharInfo& formatOf(int pos) { return formatAt(memo.TextFormat, memo.TextFormatRef, pos, memo.TextFormat.at(0)); }

  TIEVObject memo;
  std::optional<MemoEditor> editor;
  int beeps = 0;
};

}  // namespace vm::test
