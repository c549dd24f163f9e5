// Cursors by number, as the view and the main window name them: the platform's standard
// cursors (0 and below: -2 arrow, -3 crosshair, ...) and the program's own cursors 1778 to 1814
// ("ZOOMMENO", "ZOOMPIU", "CROCE", ..., 1782 "MANO" the open hand, 1785 "CROCE3" the view's
// thin crosshair with a small square at its centre).
#pragma once

#include <QCursor>

namespace vm {

inline constexpr int crDefault = 0;
inline constexpr int crArrow = -2;
inline constexpr int crCross = -3;
inline constexpr int crHandPoint = -21;
inline constexpr int crSizeAll = -22;

inline constexpr int crZoomOut = 1778;      // "ZOOMMENO"
inline constexpr int crZoomIn = 1779;       // "ZOOMPIU"
inline constexpr int crHand = 1782;         // "MANO"
inline constexpr int crViewCross = 1785;    // "CROCE3", the view's default
inline constexpr int crMoveDiagNW = 1786;   // "MOVE2": top-left and bottom-right grips
inline constexpr int crMoveVert = 1787;     // "MOVEY": top and bottom sides
inline constexpr int crMoveDiagNE = 1788;   // "MOVE1": top-right and bottom-left grips
inline constexpr int crMoveHoriz = 1789;    // "MOVEX": left and right sides
inline constexpr int crMoveAll = 1790;      // "MOVE": inside a movable selection
inline constexpr int crViewCrossAdd = 1791; // "CROCE3+"
inline constexpr int crViewCrossSub = 1792; // "CROCE3-"

// The cursor for a number; unknown numbers give the arrow.
QCursor cursorByNumber(int number);

}  // namespace vm
