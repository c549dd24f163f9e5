/*
 * Turns browse actions into calls on the session: stepping by file or page, deleting the shown
 * file to the trash, and keeping the page navigator in step with the shown document. Deleting
 * first settles the document's unsaved changes, so nothing is removed while an edit is open.
 */
#include "app/browse_commands.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>

#include "app/status_texts.h"
#include "app/unsaved_changes.h"
#include "document/browse_session.h"
#include "platform/trash.h"
#include "vect/image_vect.h"

namespace vm {

BrowseCommands::BrowseCommands(QObject* parent, BrowseSession& session, TImageVect& view, UserPrompts& prompts,
                               UnsavedChanges& unsaved, PageNavigator navigator)
    : QObject(parent), fSession(session), fView(view), fPrompts(prompts), fUnsaved(unsaved), fNavigator(navigator) {}

void BrowseCommands::next() { fSession.step(+1); }
void BrowseCommands::previous() { fSession.step(-1); }
void BrowseCommands::nextPage() { fSession.stepPage(+1); }
void BrowseCommands::previousPage() { fSession.stepPage(-1); }

// Stops without change when nothing with a path is shown, when settling is declined, or when the
// trash move fails, which shows the error.
void BrowseCommands::deleteShown() {
  const std::shared_ptr<Document> shown = fSession.Shown();
  if (!shown || shown->Path().isEmpty()) return;
  if (!fUnsaved.settle({shown})) return;
  const QString path = shown->Path();
  QString error;
  if (!moveFileToTrash(path, &error)) {
    fPrompts.ShowError(kViewerCaption, QStringLiteral("无法删除文件 \"%1\"：%2").arg(QDir::toNativeSeparators(path), error));
    return;
  }
  // The entry leaves the session only after its file reached the trash; the first remaining entry
  // is then shown.
  fSession.removeShown();
  if (fSession.Files().Count() == 0)
    fSession.showNothing(ShowOrigin::Delete);  // no image left: none rather than the one gone
  else
    fSession.showEntry(0, ShowOrigin::Delete);
}

void BrowseCommands::showPagesOf(const Document* document) {
  const bool pages = document && document->HasPages();
  fNavigator.panel->setVisible(pages);
  if (pages) UpdateStatus();
}

void BrowseCommands::UpdateStatus() {
  const std::shared_ptr<Document>& shown = fSession.Shown();
  const int index = shown ? shown->PageIndex() : 0, count = shown ? shown->PageCount() : 0;
  fView.LockUpdate();
  fNavigator.counter->setText(pageCounterText(index, count));
  fNavigator.counter->setAccessibleName(fNavigator.counter->text());
  fNavigator.previous->setEnabled(shown && index > 0);
  // With page index 0 of 3, previous is disabled and next enabled; with no document, count is 0
  // and both are disabled.
  fNavigator.next->setEnabled(shown && index < count - 1);
  fView.UnlockUpdate();
}

}  // namespace vm
