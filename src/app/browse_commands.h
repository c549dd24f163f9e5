// Stepping through the folder's images and through the pages of the shown file, and deleting
// the shown file. Every step follows the shown file: "next" is the file after it, "previous"
// the one before, wrapping at the ends. The page navigator shows the shown file's pages and is
// hidden for files of one image.
#pragma once

#include <QObject>
#include <memory>

#include "app/user_prompts.h"

class QAbstractButton;
class QLabel;
class QWidget;

namespace vm {

class BrowseSession;
class Document;
class TImageVect;
class UnsavedChanges;

class BrowseCommands : public QObject {
  Q_OBJECT
 public:
  struct PageNavigator {
    QWidget* panel;
    QLabel* counter;
    QAbstractButton* previous;
    QAbstractButton* next;
  };
  BrowseCommands(QObject* parent, BrowseSession& session, TImageVect& view, UserPrompts& prompts,
                 UnsavedChanges& unsaved, PageNavigator navigator);

  void next();
  void previous();
  void nextPage();
  void previousPage();
  // Moves the shown file to the trash (its changes settled first) and shows the folder's first.
  void deleteShown();
  // Shows or hides the navigator for a document, with its page counter.
  void showPagesOf(const Document* document);
  // The page counter and the buttons' states for the shown document.
  void UpdateStatus();

 private:
  BrowseSession& fSession;
  TImageVect& fView;
  UserPrompts& fPrompts;
  UnsavedChanges& fUnsaved;
  PageNavigator fNavigator;
};

}  // namespace vm
