// System colour references: a colour whose top byte is set names one of the platform's
// interface colours by its low byte (clBtnFace is the button face). They are resolved to RGB
// when a colour is used for pixels. The table is fixed, the same on every machine, so that
// images and screenshots do not depend on the desktop theme.
#pragma once

#include "image/pixel_format.h"

namespace vm {

inline constexpr TColor clSystemColor = 0xFF000000u;
inline constexpr TColor clWindow = clSystemColor | 5;
inline constexpr TColor clWindowText = clSystemColor | 8;
inline constexpr TColor clHighlight = clSystemColor | 13;
inline constexpr TColor clHighlightText = clSystemColor | 14;
inline constexpr TColor clBtnFace = clSystemColor | 15;
inline constexpr TColor clBtnShadow = clSystemColor | 16;
inline constexpr TColor clBtnText = clSystemColor | 18;
inline constexpr TColor clBtnHighlight = clSystemColor | 20;
inline constexpr TColor clWindowFrame = clSystemColor | 6;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;

// Whether the value names a system colour rather than an RGB value.
constexpr bool isSystemColor(TColor c) { return (c & 0xFF000000u) != 0; }

// The RGB value of a colour reference: RGB values pass unchanged (top byte 0), system colours
// are looked up by their low byte; an index without a colour resolves to black.
TColor ColorToRGB(TColor c);

// The pixel a colour reference paints: system colours resolved, then split into channels.
inline TRGB resolvedRGB(TColor c) { return colorToRGB(ColorToRGB(c)); }

}  // namespace vm
