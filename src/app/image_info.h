// TImageInfo: the modal image properties window. It shows a shrunken copy of the current image
// and six lines about its file (name, file size and pixel memory, pixel size, resolution,
// colour depth, file type). It is made once and reused; the text is rebuilt every time it opens.
// The button, Esc and the close box only hide it.
#pragma once

#include <QDialog>

#include "io/io_params.h"
#include "view/image_view.h"

class QGroupBox;
class QPlainTextEdit;
class QPushButton;

namespace vm {

class TImageInfo : public QDialog {
  Q_OBJECT

 public:
  explicit TImageInfo(QWidget* parent = nullptr);

  QGroupBox* GroupBox1;
  QPlainTextEdit* Memo1;
  QPushButton* Button1;
  TImageView* ImageView1;

  // Rebuilds the text for the given file (its size read from the disk, 0 when it is missing),
  // parameters and colour profile description (none when empty).
  void ShowPropertyIOParams(const QString& currentFile, const TIOParams& params, const QString& colorProfile = {});
  // Copies the bitmap into the preview, rebuilds the text and shows the window modally; returns
  // when it is closed.
  void showFor(const TIEBitmap& bitmap, const QString& currentFile, const TIOParams& params);

 protected:
  // Key preview: the window sees its controls' keys first, so Esc closes from any of them.
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Every opening starts on the button, so Enter or Space close the window at once.
  void showEvent(QShowEvent* event) override;

 private:
  // Returns whether the key was used.
  bool FormKeyDown(int key);
  void showBitmap(const TIEBitmap& bitmap);
};

}  // namespace vm
