// Draws a memo: border and background, then its laid-out text. The layout is at zoom 1; the
// glyphs are drawn with font heights and positions multiplied by the zoom and truncated, so a
// memo looks the same at every zoom, only larger.
#pragma once

#include <QRect>

#include "vect/memo_layout.h"

class QPainter;

namespace vm {

struct MemoPaintOptions {
  bool antialias = true;
  int selStart = 0, selStop = 0;  // characters [selStart, selStop) are drawn inverted
  // The alpha pass of a compositing cache: glyphs and border take the default font colour and
  // character backgrounds the memo background colour; fonts and brush styles stay.
  bool drawingAlpha = false;
};

// Draws the memo laid out by layout into target, the target pixels its W x H bitmap pixels
// cover; zx and zy are target pixels per bitmap pixel. Nothing is drawn when W or H is 1 or
// less. Drawing stays inside target.
void paintMemo(QPainter& painter, MemoLayout& layout, const QRect& target, double zx, double zy,
               const MemoPaintOptions& options);

// Draws a memo object into target (as for paintMemo) at its Transparency: a memo that is not
// opaque is drawn whole and then laid over what is under it, so its glyphs do not show their
// own backgrounds through.
void paintMemoObject(QPainter& painter, const TIEVObject& o, const QRect& target, double zx, double zy, bool antialias);

}  // namespace vm
