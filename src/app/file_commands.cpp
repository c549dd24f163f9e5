/*
 * Carries out the file commands on the shown document. Opening hands the path to the
 * BrowseSession, saving writes the image with its annotations merged, and printing gives the
 * preview an annotated copy when objects exist. Unsaved changes are settled through fUnsaved,
 * whose save step is this class's saveAs starting on the document's name.
 */
#include "app/file_commands.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include "app/image_info.h"
#include "app/save_as.h"
#include "app/status_texts.h"
#include "document/browse_session.h"
#include "image/color_management.h"
#include "print_dialog/print_dialog.h"
#include "vect/image_vect.h"

namespace vm {
namespace {

std::vector<TPrinterChoice> printerChoices(const std::function<std::shared_ptr<TIEPrinter>()>& open) {
  // An empty OpenPrinter gives no choices, leaving the dialog on the system's printers. Otherwise
  // a single entry named Printer uses it.
  if (!open) return {};  // the system's printers
  return {{QCoreApplication::translate("vm", "Printer"), open}};
}

// The image as the screen shows it: the annotation objects drawn into a copy.
std::optional<TIEBitmap> markedCopy(TImageVect& view) {
  // Without objects there is nothing to merge, and callers then pass nullptr so the plain image is
  // printed.
  if (view.ObjectsCount() == 0) return std::nullopt;
  std::optional<TIEBitmap> marked(std::in_place);
  marked->Assign(*view.IEBitmap());
  view.DrawObjectsToBitmap(*marked, true, true);
  return marked;
}

}  // namespace

FileCommands::FileCommands(QWidget* window, BrowseSession& session, TImageVect& view, UserPrompts& prompts,
                           TImageInfo& info)
    : QObject(window),
      fWindow(window),
      fSession(session),
      fView(view),
      fPrompts(prompts),
      fInfo(info),
      fUnsaved(session, prompts, [this](const std::shared_ptr<Document>& d) { return saveAs(d, true); }) {}

void FileCommands::open() {
  const QString path = fPrompts.ExecuteOpenDialog(fView.IO());
  if (!path.isEmpty()) openFile(path, ShowOrigin::OpenCommand);
}

void FileCommands::openFile(const QString& path, ShowOrigin origin) {
  // The images of the folder left behind are not kept: their changes are settled first.
  const bool otherFolder = QFileInfo(path).absolutePath() != fSession.Files().Folder();
  // When settling is refused, nothing is opened and the current folder stays. Paths in the same
  // folder skip settling.
  if (otherFolder && !fUnsaved.settleAll()) return;
  fSession.open(path, origin);
}

void FileCommands::saveAs() {
  const std::shared_ptr<Document>& shown = fView.document();
  // Nothing is offered for an empty bitmap or an empty view.
  if (shown->Bitmap().IsEmpty() || fView.IsEmpty2()) return;
  saveAs(shown, false);
}

bool FileCommands::saveAs(const std::shared_ptr<Document>& document, bool startOnItsName) {
  const QString name = fPrompts.ExecuteSaveDialog(document->IO(), startOnItsName ? document->Path() : QString());
  // An empty name returns false, which the unsaved-changes step receives as not saved.
  if (name.isEmpty()) return false;
  const std::filesystem::path file = QFile::encodeName(name).toStdString();
  SaveAsResult result;
  if (document == fView.document()) {
    result = saveWithAnnotations(fView, file);
  } else {
    // A temporary view lets a document that is not on screen have its objects merged the same way.
    TImageVect other;  // merges the objects of an image not shown
    other.setDocument(document);
    result = saveWithAnnotations(other, file);
  }
  switch (result.outcome) {
    case SaveAsResult::NoWriter:
      fPrompts.ShowError(kViewerCaption, QStringLiteral("不能保存为这种格式：%1").arg(QFileInfo(name).fileName()));
      return false;
    case SaveAsResult::WriteFailed: fPrompts.ShowError(kViewerCaption, QString::fromStdString(result.error)); return false;
    case SaveAsResult::Saved: break;
  }
  // Only a Saved outcome clears the modified flag. The error cases return false and leave the flag
  // set.
  document->SetModified(false);  // what was done to it is in the file now
  return true;
}

void FileCommands::printWhole() {
  TImageIO& io = fView.IO();
  io.DialogsMeasureUnit = ieduCm;
  std::optional<TIEBitmap> marked = markedCopy(fView);
  DoPrintPreviewDialog(io, iedtDialog, {}, false, {}, false, fWindow, printerChoices(fPrompts.OpenPrinter),
                       marked ? &*marked : nullptr);
}

void FileCommands::printSelection() {
  if (!fView.Selected()) {
    fPrompts.ShowError(kViewerCaption, QStringLiteral("请先用鼠标选择需打印部分"));
    return;
  }
  TIEBitmap selection;
  fView.CopySelectionToBitmap(selection);
  std::optional<TIEBitmap> marked = markedCopy(fView);
  if (marked) {
    TIEBitmap markedSelection;
    // The same selection is cut from the marked copy, so both bitmaps cover the same area, and the
    // cut replaces the full annotated copy.
    fView.CopySelectionToBitmap(*marked, markedSelection, true);
    marked->Assign(std::move(markedSelection));
  }
  // The dialog prints from an IO over the local selection bitmap, which lives until the dialog
  // returns.
  TImageIO io(&selection);
  DoPrintPreviewDialog(io, iedtDialog, {}, false, {}, false, fWindow, printerChoices(fPrompts.OpenPrinter),
                       marked ? &*marked : nullptr);
}

void FileCommands::properties() {
  const std::shared_ptr<Document>& shown = fView.document();
  fInfo.showFor(shown->Bitmap(), shown->Path(), shown->Params());
}

}  // namespace vm
