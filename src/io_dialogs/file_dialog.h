// The I/O engine's open and save dialogs: Qt's own (non-native) file dialog inside a dialog of
// ours, with the filter built from the format registry, a preview of the selected file, and in
// the save dialog the advanced-parameters button of the chosen format. A save dialog works on
// the engine's parameters: cancelling it gives them back as they were.
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "io/dialog_filter.h"

class QFileDialog;

namespace vm {

class TImageIO;

struct TIEFileDialogOptions {
  QString InitialDir;
  QString InitialFileName;
  bool AlwaysAnimate = false;
  int FilterIndex = 0;        // 1-based; 0: found from the name and DefaultFilter
  QString ExtendedFilters;    // further "title|masks" pairs
  QString Title;
  QString Filter;             // a filter text of the caller's instead of the registry's
  int DefaultFilter = -1;     // a file-type code whose entry is selected
  int LimitToFileType = -1;
  TIEShowFormats ShowFormats = iesfImagesOnly;
  bool OverwritePrompt = false;  // the save dialog asks before replacing a file
};

// The format parameters dialog the advanced button opens (installed by the program); returns
// whether the user confirmed.
using TIEParametersDialog = std::function<bool(TImageIO& io, TPreviewParams page, QWidget* parent)>;
void setParametersDialog(TIEParametersDialog dialog);

class TIEFileDialog : public QDialog {
  Q_OBJECT

 public:
  TIEFileDialog(TImageIO& io, bool save, const TIEFileDialogOptions& options, QWidget* parent = nullptr);

  QFileDialog* files() const { return fFiles; }
  QCheckBox* previewBox() const { return fPreviewBox; }
  QPushButton* advancedButton() const { return fAdvanced; }
  // The chosen name, with the selected entry's extension added in a save dialog.
  QString chosenFile() const { return fChosen; }
  // The masks of the selected entry.
  QStringList selectedMasks() const;

 private:
  void entryChanged(const QString& nameFilter);
  void showPreview(const QString& path);
  void refreshFormat();
  void openParameters();
  void accepted();

  TImageIO& fIO;
  bool fSave;
  QStringList fNameFilters;  // as given to the file dialog
  QStringList fTitles;       // what the file dialog shows of them
  QList<QStringList> fMasks;  // per entry
  QFileDialog* fFiles = nullptr;
  QCheckBox* fPreviewBox = nullptr;
  QLabel* fPreview = nullptr;
  QPushButton* fAdvanced = nullptr;
  QTimer fFormatTimer;
  QString fChosen;
};

// Empty when cancelled. The open dialog resets the parameters' ImageIndex to 0 after a choice
// (the preview shows the first frame).
QString ExecuteOpenDialog(TImageIO& io, const TIEFileDialogOptions& options = {}, QWidget* parent = nullptr);
QString ExecuteSaveDialog(TImageIO& io, const TIEFileDialogOptions& options = {}, QWidget* parent = nullptr);

}  // namespace vm
