// The images the user works on, without a window: the folder of the opened file (watched for
// files added and removed), the document shown, the documents kept while others are shown
// (every modified one, and the shown file's neighbours once read), the reading of the file
// asked for on a worker thread (a newer request abandons an older one), and the decoding ahead
// of the neighbours. A document is one page of one file: the pages of a file are documents of
// their own, each keeping its edits.
//
// Requests are answered by `shown` (the document is now the one shown) or `failed`; a document
// already at hand is shown before the request returns.
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <vector>

#include "document/decode_job.h"
#include "document/document.h"
#include "document/document_loader.h"
#include "document/folder_list.h"
#include "document/preloader.h"

namespace vm {

// How a document came to be shown; the window runs the show-file steps each way asks for.
enum class ShowOrigin { StartUp, Drop, OpenCommand, Browse, Page, Delete, Slideshow };

class BrowseSession : public QObject {
  Q_OBJECT
 public:
  explicit BrowseSession(QObject* parent = nullptr);

  TIEFileListBox& Files() { return fFiles; }
  const TIEFileListBox& Files() const { return fFiles; }
  // The document shown; null before the first one.
  const std::shared_ptr<Document>& Shown() const { return fShown; }
  // Whether a request is being read.
  bool Busy() const { return fPending.has_value(); }
  // Every document with changes not saved, the shown one included.
  std::vector<std::shared_ptr<Document>> ModifiedDocuments() const;

  // The options every read starts from (the format groups' load settings), and the shown
  // view's background when the read starts, which a PNG read takes as its preset.
  TIOParams LoadOptions;
  std::function<std::optional<TRGB>()> ViewBackground;

  // Opens a file (page 0); on success its folder becomes the list. `decoding`, when valid, is
  // that file's decode already under way.
  void open(const QString& path, ShowOrigin origin, std::future<DecodeResult> decoding = {});
  // The next (+1) or previous (-1) file of the folder, wrapping at the ends; the list's index
  // moves at once, so that a step after a file that failed goes past it.
  void step(int direction);
  // The list's entry `index` (the slideshow, the list after a delete).
  void showEntry(int index, ShowOrigin origin);
  // Another page of the shown file.
  void stepPage(int delta);
  // The shown file left the disk: it leaves the list and its documents are dropped.
  void removeShown();
  // Nothing is shown any more (`shown` names no document).
  void showNothing(ShowOrigin origin);
  // Forgets a document's changes (the user discarded them): it is dropped unless shown.
  void discard(const std::shared_ptr<Document>& document);

 signals:
  // Now shown: a document, or none (null) after showNothing.
  void shown(std::shared_ptr<Document> document, ShowOrigin origin);
  void failed(QString path, QString reason, ShowOrigin origin);
  void progress(int percent);

 private:
  struct Pending {
    QString path;
    int page = 0;
    ShowOrigin origin = ShowOrigin::OpenCommand;
    bool fromPreloader = false;
  };
  void request(const QString& path, int page, ShowOrigin origin, DecodeMode mode, std::future<DecodeResult> decoding = {});
  std::shared_ptr<Document> kept(const QString& path, int page) const;
  std::optional<TRGB> viewBackground() const;
  void show(std::shared_ptr<Document> document, ShowOrigin origin);
  void listFolderOf(const QString& path);
  void keepOnly(const std::vector<QString>& neighbours);
  void decodeAhead();
  void adopt(const QString& path, DecodeResult& result, ShowOrigin origin);
  void loaded(std::shared_ptr<DecodeResult> result);
  void neighbourDecoded(const std::filesystem::path& path, bool ok);

  TIEFileListBox fFiles;
  std::shared_ptr<Document> fShown;
  std::vector<std::shared_ptr<Document>> fKept;  // the shown one, neighbours and modified ones
  std::optional<Pending> fPending;
  int fLastDirection = +1;
  DocumentLoader fLoader;
  Preloader fPreloader;
};

}  // namespace vm
