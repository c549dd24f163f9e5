// The image view's vocabulary: background styles, wheel settings, scroll commands, update
// reasons, mouse modes, selection options and grips. Plain types shared by the geometry, the
// selection model and the widget.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>

namespace vm {

// renderScrolled declines to shift the frame when an alpha plane is painted over iebsChessboard,
// so the caller repaints everything.
enum TIEBackgroundStyle {
  iebsSolid,
  iebsHorizontal,
  iebsVertical,
  iebsFDiagonal,
  iebsBDiagonal,
  iebsCross,
  iebsDiagCross,
  iebsChessboard,
  iebsDiagonals,
  iebsCropped,
  iebsCropShadow,
  iebsGradient,
  iebsSoftShadow,
  iebsPhotoLike,
  iebsBlurredImage,
};

enum TIEMouseWheelParamsAction { iemwNone, iemwVScroll, iemwZoom, iemwNavigate, iemwZoomView };
enum TIEMouseWheelParamsVariation { iemwAbsolute, iemwPercentage };
enum TIEMouseWheelParamsZoomPosition { iemwCenter, iemwMouse };

struct TIEMouseWheelParams {
  bool InvertDirection = false;
  TIEMouseWheelParamsAction Action = iemwZoom;
  TIEMouseWheelParamsVariation Variation = iemwPercentage;
  int Value = 8;
  TIEMouseWheelParamsZoomPosition ZoomPosition = iemwCenter;
};

// ViewGeometry::scrollCommandTarget turns one of these, a position and TIEScrollBarParams into a
// scroll position on one axis.
enum TIEScrollCommand { iescPosition, iescBottom, iescTop, iescLineDown, iescLineUp, iescPageDown, iescPageUp };

enum TIEUpdateReason {
  ieurDefault,
  ieurScrolled,
  ieurZoomed,
  ieurSelectionChanged,
  ieurComponentStuffChanged,
  ieurImageEdited,
  ieurIO,
};

// Which scroll bars ViewGeometry may show; it starts at ssBoth.
enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

struct TIEScrollBarParams {
  int LineStep = -1;  // -1: the default step
  int PageStep = -1;
  bool Tracking = true;
};

// Passed to ViewGeometry::setAlignment, whose defaults are iehCenter and ievCenter.
enum TIEHAlign { iehLeft, iehCenter, iehRight };
enum TIEVAlign { ievTop, ievCenter, ievBottom };

enum TIEBorderStyle { bsNone, bsSingle };

// A small set of enumeration values, stored as bits (bit n is item n).
template <typename E>
class TIESet {
 public:
  constexpr TIESet() = default;
  // A duplicated item sets its bit once; an empty list gives the empty set.
  constexpr TIESet(std::initializer_list<E> items) {
    for (E e : items) bits_ |= bit(e);
  }
  constexpr bool contains(E e) const { return bits_ & bit(e); }
  constexpr TIESet& include(E e) {
    bits_ |= bit(e);
    return *this;
  }
  constexpr TIESet& exclude(E e) {
    // Excluding an item that is absent leaves the set unchanged.
    bits_ &= ~bit(e);
    return *this;
  }
  constexpr uint64_t bits() const { return bits_; }
  // Takes any mask as is, so bits with no enumerator survive and keep empty() false.
  static constexpr TIESet fromBits(uint64_t bits) {
    TIESet s;
    s.bits_ = bits;
    return s;
  }
  constexpr bool empty() const { return bits_ == 0; }
  // Equal exactly when the whole 64-bit masks match.
  friend constexpr bool operator==(TIESet, TIESet) = default;

 private:
  // An item's underlying value is its bit index, so it must be below 64. Every enumeration used
  // with TIESet here has at most 21 items.
  static constexpr uint64_t bit(E e) { return uint64_t(1) << unsigned(e); }
  uint64_t bits_ = 0;
};

// Bit n stands for the item with value n, so reordering enumerators changes what a saved bits()
// mask means.
enum TIEDisplayOptionsItems { iedoDisableAutoFitWhenZoom, iedoMaintainAROnZoomSelect, iedoPaintWhenOffScreen };
using TIEDisplayOptions = TIESet<TIEDisplayOptionsItems>;

enum TIEMouseInteractItems {
  miZoom,
  miScroll,
  miMovingScroll,
  miSelect,
  miSelectPolygon,
  miSelectCircle,
  miSelectZoom,
  miSelectMagicWand,
  miSelectLasso,
  miSelectChromaKey,
  miCropTool,
  miBrushTool,
  miCloneTool,
  miRotateTool,
  miColorFill,
  miAlphaFill,
  miMeasureLength,
  miMeasureRect,
  miMeasureEllipse,
  miMeasureAngle,
  miColorPicker,
};
using TIEMouseInteract = TIESet<TIEMouseInteractItems>;

enum TIESelectionOptionsItems {
  iesoAnimated,
  iesoSizeable,
  iesoMoveable,
  iesoFilled,
  iesoCutBorders,
  iesoMarkOuter,
  iesoCanScroll,
  iesoSelectTranspLayers,
  iesoRightButtonSelectLayers,
  iesoRightButtonTerminatePolySelect,
  iesoDisableOneClickDeselect,
  iesoDisableNewSelection,
  iesoShowCenter,
  iesoAutoTerminatePolySelect,
  iesoAllowMoveByKeyboard,
  iesoCircleSizeable,
  iesoPolygonSizeable,
};
using TIESelectionOptions = TIESet<TIESelectionOptionsItems>;

enum TIESelOp { iespReplace, iespAdd, iespSubtract };

enum TIEGrip {
  ieNone,
  ieTopLeft,
  ieTopRight,
  ieBottomRight,
  ieBottomLeft,
  ieLeftSide,
  ieRightSide,
  ieTopSide,
  ieBottomSide,
  ieRotationCenter,
};

enum TIEGripShape { iegsBox, iegsCircle };

// Events of the view; Sender is the view.
using TViewChangeEvent = std::function<void(void* Sender, int Change)>;
using TViewChangingEvent = std::function<void(void* Sender, int Change, double newValue)>;
using TIEZoomEvent = std::function<void(void* Sender, double& NewZoom)>;
using TIESetCursorEvent = std::function<void(void* Sender, int& Cursor)>;

}  // namespace vm
