// The colours and sizes the ribbon's controls share: a light, flat look with one blue accent.
#pragma once

#include <QColor>

namespace vm::ribbon_style {

inline const QColor kAccent{0x2f, 0x6f, 0xb3};
inline const QColor kText{0x3c, 0x40, 0x43};
inline const QColor kMutedText{0x6b, 0x72, 0x7a};
inline const QColor kChromeBackground{0xf3, 0xf5, 0xf8};  // caption bar, tab row, status bar
inline const QColor kPageBackground{0xfb, 0xfc, 0xfd};
inline const QColor kDivider{0xd9, 0xde, 0xe4};
inline const QColor kHover{0xe4, 0xec, 0xf6};
inline const QColor kHoverBorder{0xc9, 0xd8, 0xea};
inline const QColor kPressed{0xcf, 0xdd, 0xef};
inline const QColor kChecked{0xd8, 0xe5, 0xf5};
inline const QColor kCheckedBorder{0xa3, 0xbf, 0xe2};

inline constexpr int kCaptionHeight = 30;
inline constexpr int kTabRowHeight = 26;
inline constexpr int kRibbonHeight = 155;
inline constexpr qreal kGlowRadius = 4.0;

}  // namespace vm::ribbon_style
