// No edit is lost silently: before the window closes, another folder is opened or a modified
// image is deleted, the user is asked about each image with changes not saved — save (through
// the save dialog), discard, or cancel what was about to happen.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "app/user_prompts.h"

namespace vm {

class BrowseSession;
class Document;

class UnsavedChanges {
 public:
  // saveAs writes a document through the save dialog; false when cancelled or failed.
  UnsavedChanges(BrowseSession& session, UserPrompts& prompts,
                 std::function<bool(const std::shared_ptr<Document>&)> saveAs);

  // Asks about each of the documents that has changes; true when every one was saved or
  // discarded, false as soon as the user cancelled (or a save did not happen).
  bool settle(const std::vector<std::shared_ptr<Document>>& documents);
  // The same for every document the session keeps.
  bool settleAll();

 private:
  BrowseSession& fSession;
  UserPrompts& fPrompts;
  std::function<bool(const std::shared_ptr<Document>&)> fSaveAs;
};

}  // namespace vm
