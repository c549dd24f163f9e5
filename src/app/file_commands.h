// The commands that read and write files and print: open, save as (the annotations merged),
// printing the whole image or the selection (the annotations merged unless the print dialog's
// box is cleared), and the properties window. They act on the image shown.
#pragma once

#include <QObject>
#include <memory>

#include "app/unsaved_changes.h"
#include "app/user_prompts.h"
#include "document/browse_session.h"

class QWidget;

namespace vm {

class Document;
class TImageInfo;
class TImageVect;

class FileCommands : public QObject {
  Q_OBJECT
 public:
  FileCommands(QWidget* window, BrowseSession& session, TImageVect& view, UserPrompts& prompts, TImageInfo& info);

  // Asks the open dialog for a file and opens it; another folder's modified images are
  // settled first.
  void open();
  // Opens a file given by a drop or the open dialog.
  void openFile(const QString& path, ShowOrigin origin);
  // Writes the shown image through the save dialog.
  void saveAs();
  // Writes a document through the save dialog (starting on its name when startOnItsName);
  // true when it was written, and the document is then unmodified.
  bool saveAs(const std::shared_ptr<Document>& document, bool startOnItsName);
  void printWhole();
  void printSelection();
  void properties();

  UnsavedChanges& Unsaved() { return fUnsaved; }

 private:
  QWidget* fWindow;
  BrowseSession& fSession;
  TImageVect& fView;
  UserPrompts& fPrompts;
  TImageInfo& fInfo;
  UnsavedChanges fUnsaved;
};

}  // namespace vm
