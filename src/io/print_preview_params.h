// The settings of the print preview dialog and the engine-wide printing options that an I/O
// engine keeps between dialogs. Plain data: the printing library reads it, the dialog edits it.
#pragma once

#include <filesystem>

#include "image/geometry_types.h"
#include "image/pixel_format.h"

namespace vm {

// The unit of the print dialog's margins and sizes; the selectable ones let the user switch.
enum TIEDialogsMeasureUnit { ieduInches, ieduCm, ieduSelectableDefInches, ieduSelectableDefCm };

enum TIOPrintPreviewPosition {
  ppTopLeft,
  ppTop,
  ppTopRight,
  ppLeft,
  ppCenter,
  ppRight,
  ppBottomLeft,
  ppBottom,
  ppBottomRight,
};

// Same values and order as TIESize.
enum TIOPrintPreviewSize { psNormal, psFitToPage, psStretchToPage, psFillPage, psSpecifiedSize, psMultiplePages };

enum TIOPrintPreviewThumbnailStyle { ptFlat, ptSoftShadow, ptBorder };

enum TIEDialogType { iedtDialog, iedtMaxi };

struct TIOPrintPreviewParams {
  // In the dialog's unit, as typed.
  double MarginTop = 1.0, MarginLeft = 1.0, MarginRight = 1.0, MarginBottom = 1.0;
  TIOPrintPreviewPosition Position = ppCenter;
  TIOPrintPreviewSize Size = psFitToPage;
  // The specified size in the dialog's unit, or the pages across and down of a poster; -1 when
  // neither applies.
  double Width = -1.0, Height = -1.0;
  double Gamma = 1.0;
  bool PrintSelected = false;
  bool PrintThumbnails = false;
  int ThumbnailColumns = 4;
  int ThumbnailRows = 5;
  double ThumbnailSpacing = 0.1;
  TIOPrintPreviewThumbnailStyle ThumbnailStyle = ptSoftShadow;
  bool ThumbnailShowText = true;
  int ContactSheetWidth = 1200, ContactSheetHeight = 800, ContactSheetMargins = 12, ContactSheetSpacing = 6;
  int HeadingSize = 5;
  TColor HeadingColor = 0;
  // The dialog's remembered client size and state.
  int DlgWidth = 0, DlgHeight = 0;
  bool DlgMaximized = false;
  int MaxiDlgWidth = 0, MaxiDlgHeight = 0;
  bool MaxiDlgMaximized = true;
};

// Centimetres per inch for the cm units, 1 for inches: a value typed in the dialog divided by
// this factor is in inches.
inline double MeasureUnitFactor(TIEDialogsMeasureUnit unit) {
  return unit == ieduCm || unit == ieduSelectableDefCm ? 2.54 : 1.0;
}

}  // namespace vm
