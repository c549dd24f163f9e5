/*
 * Drives what the viewer shows. Every request for a path and page goes through request, which
 * first abandons any read in progress. It then shows a kept document at once, adopts a finished
 * decode ahead, waits on one under way, or starts a loader read. fPending ties the eventual
 * answer, from loaded or neighbourDecoded, to the latest request, and answers that arrive with no
 * pending request are dropped. show makes the document current and keeps it, relists the folder
 * for the opening origins, emits shown, then trims the kept documents and asks the preloader for
 * the neighbours.
 */
#include "document/browse_session.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace vm {
namespace {

// The file name is encoded with Qt's file-name encoding, so these paths compare equal to the ones
// the preloader reports.
std::filesystem::path fileSystemPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

bool sameFile(const QString& a, const QString& b) {
  // An empty path never matches. Absolute paths are compared, so a relative and an absolute form
  // of one file match.
  return !a.isEmpty() && !b.isEmpty() && QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

// Opening a file lists its folder; the other ways stay in the folder listed.
bool listsFolder(ShowOrigin origin) {
  return origin == ShowOrigin::StartUp || origin == ShowOrigin::Drop || origin == ShowOrigin::OpenCommand;
}

}  // namespace

BrowseSession::BrowseSession(QObject* parent) : QObject(parent) {
  connect(&fLoader, &DocumentLoader::progress, this, &BrowseSession::progress);
  connect(&fLoader, &DocumentLoader::loaded, this,
          [this](std::uint64_t, std::shared_ptr<DecodeResult> result) { loaded(std::move(result)); });
  connect(&fPreloader, &Preloader::decoded, this, &BrowseSession::neighbourDecoded);
  // Files added or removed beside the shown one change its neighbours.
  connect(&fFiles, &TIEFileListBox::Changed, this, &BrowseSession::decodeAhead);
}

std::vector<std::shared_ptr<Document>> BrowseSession::ModifiedDocuments() const {
  std::vector<std::shared_ptr<Document>> modified;
  std::copy_if(fKept.begin(), fKept.end(), std::back_inserter(modified), [](const auto& d) { return d->IsModified(); });
  return modified;
}

std::optional<TRGB> BrowseSession::viewBackground() const {
  // With no callback installed, reads start without a background.
  return ViewBackground ? ViewBackground() : std::nullopt;
}

void BrowseSession::open(const QString& path, ShowOrigin origin, std::future<DecodeResult> decoding) {
  request(path, 0, origin, DecodeMode::Auto, std::move(decoding));
}

void BrowseSession::step(int direction) {
  const int index = fFiles.StepFrom(direction);
  // A negative index means there is nowhere to step, and then the direction is not remembered
  // either.
  if (index < 0) return;
  fLastDirection = direction;
  showEntry(index, ShowOrigin::Browse);
}

void BrowseSession::showEntry(int index, ShowOrigin origin) {
  if (index < 0 || index >= fFiles.Count()) return;
  fFiles.SetItemIndex(index);
  // The slideshow finds each format from the content, as the open command does.
  request(fFiles.PathOf(index), 0, origin, origin == ShowOrigin::Slideshow ? DecodeMode::Auto : DecodeMode::ByExtension);
}

void BrowseSession::stepPage(int delta) {
  if (!fShown || fShown->Path().isEmpty()) return;
  const int page = fShown->PageIndex() + delta;
  // A page outside the file is ignored, e.g. delta -1 on page 0.
  if (page < 0 || page >= fShown->PageCount()) return;
  request(fShown->Path(), page, ShowOrigin::Page, DecodeMode::ByExtension);
}

std::shared_ptr<Document> BrowseSession::kept(const QString& path, int page) const {
  const auto it = std::find_if(fKept.begin(), fKept.end(),
                               [&](const auto& d) { return sameFile(d->Path(), path) && d->PageIndex() == page; });
  return it == fKept.end() ? nullptr : *it;
}

// A newer request always wins: the one being read is abandoned.
void BrowseSession::request(const QString& path, int page, ShowOrigin origin, DecodeMode mode,
                            std::future<DecodeResult> decoding) {
  fLoader.cancel();
  fPending.reset();
  // A kept document is shown synchronously, before request returns, and no read is started.
  if (std::shared_ptr<Document> document = kept(path, page)) return show(std::move(document), origin);
  const std::filesystem::path file = fileSystemPath(path);
  // Only page 0 is decoded ahead, and a decode handed in by the caller takes precedence over the
  // preloader.
  if (page == 0 && !decoding.valid()) {
    if (std::shared_ptr<DecodeResult> ahead = fPreloader.take(file)) return adopt(path, *ahead, origin);
    if (fPreloader.decoding(file)) {
      fPending = Pending{path, 0, origin, true};  // its decode ahead is nearly there
      return;
    }
  }
  fPending = Pending{path, page, origin, false};
  if (decoding.valid()) {
    fLoader.adopt(std::move(decoding));
    return;
  }
  // Each read starts from LoadOptions, with the page chosen through the image index.
  DecodeRequest read{file, LoadOptions, mode, viewBackground()};
  read.params.SetImageIndex(page);
  fLoader.load(std::move(read));
}

void BrowseSession::loaded(std::shared_ptr<DecodeResult> result) {
  // Answers to requests that were cancelled or superseded arrive with no pending request and are
  // dropped.
  if (!fPending) return;
  // The request is cleared before failed or shown is emitted, so a request made from a slot keeps
  // its own pending record.
  const Pending pending = *std::exchange(fPending, std::nullopt);
  if (!result->ok) {
    emit failed(pending.path, QString::fromStdString(result->error), pending.origin);
    return;
  }
  adopt(pending.path, *result, pending.origin);
}

void BrowseSession::neighbourDecoded(const std::filesystem::path& path, bool) {
  // Only the decode this request is waiting on is taken; other neighbours stay with the preloader.
  if (!fPending || !fPending->fromPreloader || fileSystemPath(fPending->path) != path) return;
  const Pending pending = *std::exchange(fPending, std::nullopt);
  if (std::shared_ptr<DecodeResult> ahead = fPreloader.take(path)) return adopt(pending.path, *ahead, pending.origin);
  // The decode ahead failed or the file changed since: read it again, for its own reason.
  request(pending.path, 0, pending.origin, DecodeMode::ByExtension);
}

void BrowseSession::adopt(const QString& path, DecodeResult& result, ShowOrigin origin) {
  auto document = std::make_shared<Document>();
  document->Adopt(path, result);
  show(std::move(document), origin);
}

void BrowseSession::show(std::shared_ptr<Document> document, ShowOrigin origin) {
  fShown = document;
  // A document already kept is not added a second time.
  if (std::find(fKept.begin(), fKept.end(), document) == fKept.end()) fKept.push_back(document);
  if (listsFolder(origin)) listFolderOf(document->Path());
  // The selection follows the shown file even when the folder was not listed anew.
  const int index = fFiles.IndexOfPath(document->Path());
  if (index >= 0) fFiles.SetItemIndex(index);
  emit shown(std::move(document), origin);
  // This runs after the signal, so the neighbours are those around the document just shown.
  decodeAhead();
}

// The list is read anew also when the folder is the one listed already.
void BrowseSession::listFolderOf(const QString& path) {
  fFiles.Clear();
  const QString folder = QFileInfo(path).absolutePath();
  if (QFileInfo(folder).isDir()) fFiles.SetFolder(folder);
}

// The documents kept: the shown one, the modified ones, and the neighbours read already (a
// step back needs no decode). The other neighbours are decoded ahead.
void BrowseSession::decodeAhead() {
  std::vector<QString> neighbours;
  // With fLastDirection +1, the next file is asked for before the previous one. In a folder of two
  // files both steps give the same path, which is added only once.
  for (int direction : {fLastDirection, -fLastDirection}) {
    const QString path = fFiles.PathOf(fFiles.StepFrom(direction));
    const bool shown = fShown && sameFile(path, fShown->Path());
    if (!path.isEmpty() && !shown && std::find(neighbours.begin(), neighbours.end(), path) == neighbours.end())
      neighbours.push_back(path);
  }
  // Trimming comes first, so neighbours already kept at page 0 are not decoded again.
  keepOnly(neighbours);
  std::vector<std::filesystem::path> toDecode;
  for (const QString& path : neighbours)
    if (!kept(path, 0)) toDecode.push_back(fileSystemPath(path));
  TIOParams options = LoadOptions;
  options.SetImageIndex(0);
  fPreloader.setNeighbours(std::move(toDecode), options, DecodeMode::ByExtension, viewBackground());
}

void BrowseSession::keepOnly(const std::vector<QString>& neighbours) {
  std::erase_if(fKept, [&](const std::shared_ptr<Document>& d) {
    // The shown document and every modified one are never dropped here.
    if (d == fShown || d->IsModified()) return false;
    // Only page 0 counts as a neighbour; other unmodified pages of a neighbouring file are
    // dropped.
    const bool neighbour = d->PageIndex() == 0 && std::any_of(neighbours.begin(), neighbours.end(),
                                                             [&](const QString& p) { return sameFile(p, d->Path()); });
    return !neighbour;
  });
}

void BrowseSession::removeShown() {
  if (!fShown) return;
  const QString path = fShown->Path();
  // Every page of the file is dropped, modified ones included.
  std::erase_if(fKept, [&](const auto& d) { return sameFile(d->Path(), path); });
  fShown.reset();
  const int index = fFiles.IndexOfPath(path);
  if (index >= 0) {
    // The entry is selected first, because DeleteSelected acts on the selection.
    fFiles.SetItemIndex(index);
    fFiles.DeleteSelected();
  }
}

void BrowseSession::showNothing(ShowOrigin origin) {
  fLoader.cancel();
  fPending.reset();
  fShown.reset();
  fFiles.SetItemIndex(-1);
  // With fShown already reset and no neighbours, only modified documents survive.
  keepOnly({});
  emit shown(nullptr, origin);
}

void BrowseSession::discard(const std::shared_ptr<Document>& document) {
  document->SetModified(false);
  // The shown document stays kept so it remains on screen, now unmodified.
  if (document != fShown) std::erase(fKept, document);
}

}  // namespace vm
