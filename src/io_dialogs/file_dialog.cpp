/*
 * Builds the open and save dialogs by embedding a non-native QFileDialog as a child widget beside
 * a preview column. The constructor takes the filter text (the caller's, or one built from the
 * format registry), splits it into parallel lists of titles, masks and Qt name filters, and picks
 * the opening entry through the window-free rules. A change of entry sets the default suffix and,
 * in a save dialog, rewrites the typed extension. A 100 ms timer keeps the engine's FileType in
 * step with the typed name. Accepting stores the chosen path in fChosen, which the Execute
 * functions return.
 */
#include "io_dialogs/file_dialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "image/exception.h"
#include "io/image_io.h"
#include "io/messages.h"
#include "io_dialogs/file_dialog_rules.h"
#include "platform/file_dialog_filters.h"
#include "view/view_clipboard.h"

namespace vm {

namespace {

constexpr int kPreviewSide = 160;
constexpr int kDialogWidth = 860, kDialogHeight = 520;
constexpr int kFormatPollMs = 100;
constexpr qint64 kLargestPreviewFile = qint64(64) << 20;  // larger files are not decoded for a preview

// One slot for the whole process, starting as an empty std::function; refreshFormat and
// openParameters test it before calling, so the advanced button stays disabled until
// setParametersDialog installs a dialog.
TIEParametersDialog& parametersDialog() {
  static TIEParametersDialog dialog;
  return dialog;
}

// The title a file dialog has when its caller gives none, in the engine's language.
QString defaultTitle(bool save) {
  TMsgLanguage language = IEGlobalSettings().MsgLanguage;
  // msSystem is resolved to the detected language first, so a Chinese system setting picks the
  // Chinese titles; every other language gets the English ones.
  if (language == msSystem) language = systemMsgLanguage();
  if (language == msChinese) return save ? QStringLiteral("另存为") : QStringLiteral("打开");
  return save ? QStringLiteral("Save As") : QStringLiteral("Open");
}

}  // namespace

void setParametersDialog(TIEParametersDialog dialog) { parametersDialog() = std::move(dialog); }

TIEFileDialog::TIEFileDialog(TImageIO& io, bool save, const TIEFileDialogOptions& options, QWidget* parent)
    : QDialog(parent), fIO(io), fSave(save) {
  setWindowTitle(options.Title.isEmpty() ? defaultTitle(save) : options.Title);
  DialogFilterRequest request;
  request.save = save;
  request.showFormats = options.ShowFormats;
  request.limitToFileType = options.LimitToFileType;
  request.extendedFilters = options.ExtendedFilters.toStdString();
  request.language = IEGlobalSettings().MsgLanguage;
  const QString filter =
      options.Filter.isEmpty() ? QString::fromStdString(buildDialogFilter(IEFileFormats(), request)) : options.Filter;
  // fTitles and fMasks are appended in the same order, so index i of one matches index i of the
  // other; selectedMasks relies on that.
  for (const FilterPair& pair : filterPairs(filter)) {
    fTitles.append(pair.title);
    fMasks.append(pair.masks);
  }
  fNameFilters = qtNameFilters(filter);

  fFiles = new QFileDialog(this);
  fFiles->setWindowFlags(Qt::Widget);  // a part of this dialog, not a window of its own
  fFiles->setObjectName("files");
  fFiles->setOption(QFileDialog::DontUseNativeDialog);
  fFiles->setOption(QFileDialog::HideNameFilterDetails);
  // Overwrite confirmation is switched off in every open dialog and in save dialogs whose options
  // leave OverwritePrompt false.
  fFiles->setOption(QFileDialog::DontConfirmOverwrite, !(save && options.OverwritePrompt));
  fFiles->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  fFiles->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  fFiles->setNameFilters(fNameFilters);
  if (!options.InitialDir.isEmpty()) fFiles->setDirectory(options.InitialDir);
  if (!options.InitialFileName.isEmpty()) fFiles->selectFile(options.InitialFileName);
  // A positive FilterIndex from the caller wins; otherwise the rules choose from the initial name
  // and DefaultFilter, with !save as the open-dialog flag. The index is 1-based, so 3 selects
  // fNameFilters[2]; an index past the list keeps Qt's own selection.
  const int index = options.FilterIndex > 0 ? options.FilterIndex
                                            : initialFilterIndex(filter, options.InitialFileName, options.DefaultFilter,
                                                                 !save, IEFileFormats());
  if (index >= 1 && index <= fNameFilters.size()) fFiles->selectNameFilter(fNameFilters[index - 1]);
  // Called by hand because filterSelected is connected only further down. In a save dialog this
  // also runs refreshFormat before fAdvanced exists, which is why refreshFormat tests fAdvanced.
  entryChanged(fFiles->selectedNameFilter());

  fPreviewBox = new QCheckBox(QString::fromStdString(IEMessage(IEMSG_PREVIEW)), this);
  fPreviewBox->setObjectName("preview");
  fPreviewBox->setChecked(true);
  fPreview = new QLabel(this);
  fPreview->setObjectName("previewImage");
  fPreview->setAccessibleName(QString::fromStdString(IEMessage(IEMSG_PREVIEW)));
  fPreview->setFixedSize(kPreviewSide, kPreviewSide);
  fPreview->setAlignment(Qt::AlignCenter);
  auto* side = new QVBoxLayout;
  side->addWidget(fPreviewBox);
  side->addWidget(fPreview);
  if (save) {
    fAdvanced = new QPushButton(QString::fromStdString(IEMessage(IEMSG_ADVANCED)) + "...", this);
    fAdvanced->setObjectName("advanced");
    side->addWidget(fAdvanced);
    connect(fAdvanced, &QPushButton::clicked, this, &TIEFileDialog::openParameters);
    // Polling every 100 ms lets a name typed into the file dialog change FileType and the advanced
    // button's state without waiting for a filter change.
    fFormatTimer.setInterval(kFormatPollMs);
    connect(&fFormatTimer, &QTimer::timeout, this, &TIEFileDialog::refreshFormat);
    fFormatTimer.start();
    // Run once now so the button starts in the right state rather than after the first tick.
    refreshFormat();
  }
  side->addStretch();
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(fFiles, 1);
  layout->addLayout(side);
  fFiles->setVisible(true);  // a file dialog starts hidden, also inside another window
  resize(kDialogWidth, kDialogHeight);

  connect(fFiles, &QFileDialog::filterSelected, this, &TIEFileDialog::entryChanged);
  connect(fFiles, &QFileDialog::currentChanged, this, &TIEFileDialog::showPreview);
  // Unchecking clears the picture; checking again shows nothing until currentChanged fires for
  // another file.
  connect(fPreviewBox, &QCheckBox::toggled, this, [this](bool on) {
    if (!on) fPreview->clear();
  });
  // Accept goes through accepted(), which records the choice before closing this dialog; reject
  // closes it directly.
  connect(fFiles, &QFileDialog::accepted, this, &TIEFileDialog::accepted);
  connect(fFiles, &QFileDialog::rejected, this, &QDialog::reject);
}

QStringList TIEFileDialog::selectedMasks() const {
  const QString selected = fFiles->selectedNameFilter();
  // The selected filter text is looked up first among the titles, then among the Qt name filters;
  // an unknown text yields no masks and so an empty default suffix.
  qsizetype i = fTitles.indexOf(selected);
  if (i < 0) i = fNameFilters.indexOf(selected);
  return i >= 0 && i < fMasks.size() ? fMasks[i] : QStringList();
}

// A new entry brings its default extension; the save dialog also switches the typed name's.
void TIEFileDialog::entryChanged(const QString&) {
  const QStringList masks = selectedMasks();
  fFiles->setDefaultSuffix(firstExtension(masks));
  if (!fSave) return;
  const QStringList typed = fFiles->selectedFiles();
  // Only a typed name that is not a directory is renamed: with "photo.bmp" typed and an entry
  // whose masks start with "*.png", the field becomes "photo.png" when bmp is a registered
  // extension.
  if (!typed.isEmpty() && !QFileInfo(typed.first()).isDir()) {
    const QString name = QFileInfo(typed.first()).fileName();
    const QString switched = withSwitchedExtension(name, masks, IEFileFormats());
    if (switched != name) fFiles->selectFile(switched);
  }
  refreshFormat();
}

void TIEFileDialog::showPreview(const QString& path) {
  fPreview->clear();
  const QFileInfo info(path);
  // Nothing is decoded when previews are off, when the path is not a regular file (a directory
  // being browsed, say) or when it exceeds 64 MiB; the label is already cleared.
  if (!fPreviewBox->isChecked() || !info.isFile() || info.size() > kLargestPreviewFile) return;
  TIEBitmap bitmap;
  TImageIO reader(&bitmap);
  try {
    // A false result and a thrown std::exception both leave the cleared label.
    if (!reader.LoadFromFile(QFile::encodeName(path).toStdString(), true)) return;
  } catch (const std::exception&) {
    return;  // a file that cannot be read shows no preview
  }
  const QImage image = bitmapToQImage(bitmap);
  // Scaled to fit 160 by 160 with the aspect ratio kept, so a 640×320 image shows as 160×80,
  // centred in the label.
  fPreview->setPixmap(QPixmap::fromImage(image.scaled(kPreviewSide, kPreviewSide, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

// The save dialog stands for the format of the typed name (else of the entry); the advanced
// button serves formats with a parameters page.
void TIEFileDialog::refreshFormat() {
  const QStringList typed = fFiles->selectedFiles();
  const QString name = typed.isEmpty() ? QString() : QFileInfo(typed.first()).fileName();
  // The type comes from the typed name's extension, else the default suffix, else the entry's
  // first mask; a typed "scan" with default suffix "tif" takes the code registered for "tif". It
  // is written straight into the engine's parameters, which ExecuteSaveDialog restores on cancel.
  fIO.Params().FileType = dialogFileType(name, fFiles->defaultSuffix(), selectedMasks(), IEFileFormats());
  const TIEFileFormatInfo* row = IEFileFormats().byCode(fIO.Params().FileType);
  // Enabled only when the format has a parameters page and a parameters dialog is installed.
  if (fAdvanced) fAdvanced->setEnabled(row && row->DialogPage != ppNone && parametersDialog());
}

void TIEFileDialog::openParameters() {
  // Refreshed first so the page opened matches a name typed since the last timer tick.
  refreshFormat();
  const TIEFileFormatInfo* row = IEFileFormats().byCode(fIO.Params().FileType);
  if (row && row->DialogPage != ppNone && parametersDialog()) parametersDialog()(fIO, row->DialogPage, this);
}

void TIEFileDialog::accepted() {
  const QStringList chosen = fFiles->selectedFiles();
  fChosen = chosen.isEmpty() ? QString() : chosen.first();
  // Only a save appends the entry's first extension, and only to a name that has none; with
  // nothing selected fChosen stays empty.
  if (fSave) fChosen = withDefaultExtension(fChosen, selectedMasks());
  accept();
}

QString ExecuteOpenDialog(TImageIO& io, const TIEFileDialogOptions& options, QWidget* parent) {
  TIEFileDialog dialog(io, false, options, parent);
  if (dialog.exec() != QDialog::Accepted) return {};
  // Reset only after a choice; a cancel leaves ImageIndex as it was.
  io.Params().SetImageIndex(0);
  return dialog.chosenFile();
}

QString ExecuteSaveDialog(TImageIO& io, const TIEFileDialogOptions& options, QWidget* parent) {
  // The copy is taken before the dialog is built, because its constructor already writes FileType
  // into these parameters.
  const TIOParams kept = io.Params();
  TIEFileDialog dialog(io, true, options, parent);
  if (dialog.exec() != QDialog::Accepted) {
    io.Params() = kept;  // parameters set through the advanced button count only for a save
    return {};
  }
  return dialog.chosenFile();
}

}  // namespace vm
