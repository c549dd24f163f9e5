/*
 * Walks the given documents in order and resolves each modified one from the user's answer. Save
 * goes through the injected saveAs, Discard goes through the session, and Cancel ends the whole
 * walk.
 */
#include "app/unsaved_changes.h"

#include <QFileInfo>

#include "document/browse_session.h"

namespace vm {

UnsavedChanges::UnsavedChanges(BrowseSession& session, UserPrompts& prompts,
                               std::function<bool(const std::shared_ptr<Document>&)> saveAs)
    : fSession(session), fPrompts(prompts), fSaveAs(std::move(saveAs)) {}

bool UnsavedChanges::settle(const std::vector<std::shared_ptr<Document>>& documents) {
  for (const std::shared_ptr<Document>& document : documents) {
    if (!document->IsModified()) continue;
    // A document with no path is asked about with an empty name.
    const QString name = document->Path().isEmpty() ? QString() : QFileInfo(document->Path()).fileName();
    switch (fPrompts.AskToSave(name)) {
      case UnsavedAnswer::Save:
        // A cancelled or failed save stops the walk. Documents after it are left unasked.
        if (!fSaveAs(document)) return false;
        break;
      case UnsavedAnswer::Discard: fSession.discard(document); break;
      case UnsavedAnswer::Cancel: return false;
    }
  }
  return true;
}

bool UnsavedChanges::settleAll() { return settle(fSession.ModifiedDocuments()); }

}  // namespace vm
