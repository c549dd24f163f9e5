// The print dialog's texts in the engine's message language: English, and Simplified Chinese
// (Traditional Chinese falls back to English).
#pragma once

#include <QString>

#include "io/print_preview_params.h"

namespace vm {

enum class TPrintText {
  Caption,
  Preview,
  Margins,
  Inches,
  Top,
  Left,
  Right,
  Bottom,
  SizeAndLocation,
  Position,
  SizeLabel,  // "Print Size" in English, the size message elsewhere
  Width,
  Height,
  PagesAcross,
  PagesDown,
  Other,
  Gamma,
  Measurement,
  Printer,
  Setup,
  OK,
  Cancel,
  PageOf,  // filled with the page number and the page count
  NoPrinter,
  MarginsTooLarge,
  NoPosterPages,
  PrintFailed,
  PdfFile,
  PreviousPage,
  NextPage,
  Annotations,
};

QString printText(TPrintText text);
// The nine position entries and the six size entries, in list order.
QStringList printPositionTexts();
QStringList printSizeTexts();
// The unit's text: "inches" in the language, "cm" in every language.
QString unitText(TIEDialogsMeasureUnit unit);

}  // namespace vm
