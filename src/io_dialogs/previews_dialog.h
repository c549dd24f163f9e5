// The format parameters dialog: one simplified page of save parameters for a format, the image
// as it is beside the image as those parameters would store it, and the sizes of both. The
// page works on a copy of the engine's parameters; OK (or Apply) writes it back, Cancel
// writes nothing.
#pragma once

#include <QDialog>
#include <QTimer>
#include <functional>

#include "io_dialogs/previews_rules.h"
#include "io_dialogs/previews_view.h"

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSlider;
class QTabWidget;

namespace vm {

class TImageIO;

struct TIOPreviewsOptions {
  bool LockPreview = false;  // the preview follows every change after a pause
  bool ApplyButton = false;
};

class TfIOPreviews : public QDialog {
  Q_OBJECT

 public:
  // A change with "Lock preview" checked runs the preview once this long after the last one.
  static constexpr int kPreviewDelayMs = 750;

  // `page` must have a page (not ppNone); the engine must hold a usable bitmap.
  TfIOPreviews(TImageIO& io, TPreviewParams page, const TIOPreviewsOptions& options = {},
               QWidget* parent = nullptr);

  TPreviewParams page() const { return fPage; }
  const TPreviewWork& work() const { return fWork; }
  int previewRuns() const { return fPreviewRuns; }

  QCheckBox* lockBox() const { return fLock; }
  QPushButton* previewButton() const { return fPreviewButton; }
  QPushButton* applyButton() const { return fApply; }
  QPushButton* okButton() const { return fOK; }
  QPushButton* cancelButton() const { return fCancel; }
  QLineEdit* qualityEdit() const { return fQualityEdit; }
  QSlider* qualitySlider() const { return fQualitySlider; }
  // The page's lists by their caption ("Compression", "Colors").
  QComboBox* list(const QString& caption) const;
  QCheckBox* compressionBox() const { return fCompressionBox; }
  QCheckBox* losslessBox() const { return fLosslessBox; }
  QLabel* originalSizeLabel() const { return fOriginalSize; }
  QLabel* compressedSizeLabel() const { return fCompressedSize; }
  TPreviewImageView* sourceView() const { return fSourceView; }
  TPreviewImageView* resultView() const { return fResultView; }
  // What the result view shows: the written file decoded, or the imitated colour reduction.
  const QImage& resultImage() const { return fResultView->image(); }

  // Writes the page's values into the engine's parameters.
  void store();
  // Writes the page with the current values and shows the outcome.
  void runPreview();

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void buildLayout(const TIOPreviewsOptions& options);
  QWidget* buildPage();
  void addQualityRow(QFormLayout* form, int& quality);
  // JPEG, WebP, AVIF and JPEG XL: the quality, and where the format has them a lossless box
  // and a speed list.
  QWidget* buildQualityPage(int& quality, bool* lossless, int* speed);
  QWidget* buildTIFFPage();
  QWidget* buildGIFPage();
  // BMP and PCX: a compression list and a colour list, given back together.
  QWidget* buildCompressionColorsPage(int compressionEntry, const QStringList& colorEntries, int colorEntry,
                                      std::function<void(int, int)> set);
  QWidget* buildPNGPage();
  QWidget* buildTGAPage();
  QComboBox* addList(QFormLayout* form, int message, const QStringList& entries, int current);
  void addSizes(QFormLayout* form);
  void changed();
  void applyClicked();
  void imitateResult(const TIOParams& params);

  TImageIO& fIO;
  TPreviewParams fPage;
  bool fWithLZW;
  TPreviewWork fWork;
  bool fOpened = false;
  int fPreviewRuns = 0;
  QTimer fPreviewTimer;
  TPreviewImageView* fSourceView = nullptr;
  TPreviewImageView* fResultView = nullptr;
  QProgressBar* fProgress = nullptr;
  QTabWidget* fPages = nullptr;
  QCheckBox* fLock = nullptr;
  QPushButton* fOK = nullptr;
  QPushButton* fCancel = nullptr;
  QPushButton* fPreviewButton = nullptr;
  QPushButton* fApply = nullptr;
  QLineEdit* fQualityEdit = nullptr;
  QSlider* fQualitySlider = nullptr;
  QCheckBox* fCompressionBox = nullptr;
  QCheckBox* fLosslessBox = nullptr;
  QLabel* fOriginalSize = nullptr;
  QLabel* fCompressedSize = nullptr;
};

// Shows the dialog for `page` (ppNone: the page of the parameters' FileType) over the engine's
// bitmap, which becomes ie24RGB first unless it is ie24RGB or ie1g. False without a usable
// bitmap, without a page, or when the user cancels.
bool DoPreviews(TImageIO& io, TPreviewParams page, QWidget* parent = nullptr,
                const TIOPreviewsOptions& options = {});

}  // namespace vm
