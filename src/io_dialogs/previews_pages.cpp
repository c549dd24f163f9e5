// The simplified pages of the format parameters dialog: one or two settings each, plus the
// sizes of the image as it is and as the page's parameters would store it.
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>
#include <QWidget>

#include "io/messages.h"
#include "io_dialogs/previews_dialog.h"

namespace vm {
namespace {

QString message(int index) { return QString::fromStdString(IEMessage(index)); }
QString caption(int index) { return message(index) + ":"; }

// The entry index is cast straight to TPreviewBMPColors: BMP offers all five entries, PCX the
// first four.
const QStringList kPaletteColors{"B/W", "16", "256", "16M", "16M (32bit)"};
// Shared by the PNG and TGA pages; the index is cast to TPreviewPNGColors.
const QStringList kPNGColors{"B/W", "256", "16M"};

}  // namespace

QWidget* TfIOPreviews::buildPage() {
  switch (fPage) {
    // Each quality page gets a reference to its own format's quality field in fWork; a null
    // pointer leaves out the lossless box or the speed list.
    case ppJPEG: return buildQualityPage(fWork.JPEG_Quality, nullptr, nullptr);
    case ppTIFF: return buildTIFFPage();
    case ppGIF: return buildGIFPage();
    case ppBMP:
      // The two combo indices are cast back to the BMP enums, so the order of the compression
      // entries must match TIOBMPCompression's values.
      return buildCompressionColorsPage(fWork.BMP_Compression, kPaletteColors, fWork.BMP_Colors, [this](int c, int n) {
        fWork.BMP_Compression = TIOBMPCompression(c);
        fWork.BMP_Colors = TPreviewBMPColors(n);
      });
    case ppPCX:
      return buildCompressionColorsPage(fWork.PCX_Compression, kPaletteColors.mid(0, 4), fWork.PCX_Colors,
                                        [this](int c, int n) {
                                          fWork.PCX_Compression = TIOPCXCompression(c);
                                          fWork.PCX_Colors = TPreviewBMPColors(n);
                                        });
    case ppPNG: return buildPNGPage();
    case ppWEBP: return buildQualityPage(fWork.WEBP_Quality, &fWork.WEBP_Lossless, nullptr);
    case ppAVIF: return buildQualityPage(fWork.AVIF_Quality, nullptr, &fWork.AVIF_Speed);
    case ppJXL: return buildQualityPage(fWork.JXL_Quality, &fWork.JXL_Lossless, nullptr);
    // Every page without a case gets the TGA layout.
    default: return buildTGAPage();
  }
}

QComboBox* TfIOPreviews::addList(QFormLayout* form, int messageIndex, const QStringList& entries, int current) {
  auto* box = new QComboBox;
  box->addItems(entries);
  box->setCurrentIndex(current);
  // The object name is the message text without the colon, which is how list(caption) finds the
  // box through findChild.
  box->setObjectName(message(messageIndex));
  box->setAccessibleName(message(messageIndex));
  form->addRow(caption(messageIndex), box);
  return box;
}

void TfIOPreviews::addSizes(QFormLayout* form) {
  fOriginalSize = new QLabel;
  fCompressedSize = new QLabel;
  // Each page calls this once, creating the two size labels that buildLayout and runPreview fill.
  for (auto [label, index] : {std::pair{fOriginalSize, IEMSG_ORIGINALSIZE}, {fCompressedSize, IEMSG_COMPRESSEDSIZE}}) {
    label->setAccessibleName(message(index));
    form->addRow(caption(index), label);
  }
}

void TfIOPreviews::addQualityRow(QFormLayout* form, int& quality) {
  fQualityEdit = new QLineEdit(QString::number(quality));
  fQualitySlider = new QSlider(Qt::Horizontal);
  fQualitySlider->setRange(0, 100);
  fQualitySlider->setTickInterval(5);
  fQualitySlider->setTickPosition(QSlider::TicksBelow);
  fQualitySlider->setValue(quality);
  for (QWidget* w : std::initializer_list<QWidget*>{fQualityEdit, fQualitySlider})
    w->setAccessibleName(message(IEMSG_QUALITY));
  auto* row = new QHBoxLayout;
  row->addWidget(fQualityEdit);
  row->addWidget(fQualitySlider, 1);
  form->addRow(caption(IEMSG_QUALITY), row);

  // The slider clamps to 0..100, so if qualityFromText gives 150 the slider holds 100 and the edit
  // is rewritten to 100. setText does not emit textEdited, so this does not loop.
  connect(fQualityEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
    fQualitySlider->setValue(qualityFromText(text));
    fQualityEdit->setText(QString::number(fQualitySlider->value()));
  });
  // quality is bound to the fWork field buildPage passed in; every slider move, typed or dragged,
  // writes it and reports a change.
  connect(fQualitySlider, &QSlider::valueChanged, this, [this, &quality](int value) {
    quality = value;
    fQualityEdit->setText(QString::number(value));
    changed();
  });
}

QWidget* TfIOPreviews::buildQualityPage(int& quality, bool* lossless, int* speed) {
  auto* page = new QWidget;
  auto* form = new QFormLayout(page);
  addQualityRow(form, quality);
  if (lossless) {
    fLosslessBox = new QCheckBox(message(IEMSG_LOSSLESS));
    fLosslessBox->setAccessibleName(message(IEMSG_LOSSLESS));
    fLosslessBox->setChecked(*lossless);
    form->addRow(fLosslessBox);
    connect(fLosslessBox, &QCheckBox::toggled, this, [this, lossless](bool on) {
      *lossless = on;
      changed();
    });
  }
  if (speed) {
    QStringList entries;
    // Eleven entries, 0 to 10, so the combo index equals the speed value.
    for (int s = 0; s <= 10; ++s) entries << (s == 0 ? "0 (slowest)" : s == 10 ? "10 (fastest)" : QString::number(s));
    QComboBox* list = addList(form, IEMSG_SPEED, entries, *speed);
    connect(list, &QComboBox::currentIndexChanged, this, [this, speed](int entry) {
      *speed = entry;
      changed();
    });
  }
  addSizes(form);
  return page;
}

QWidget* TfIOPreviews::buildTIFFPage() {
  auto* page = new QWidget;
  auto* form = new QFormLayout(page);
  // The offered compressions depend on whether an LZW compressor is installed; entryOf gives a
  // compression's index, or the list size when it is absent.
  const auto compressions = tiffCompressionEntries(fWithLZW);
  QStringList names;
  for (TIOTIFFCompression c : compressions) names << tiffCompressionText(c);
  const auto entryOf = [compressions](TIOTIFFCompression c) {
    return int(std::find(compressions.begin(), compressions.end(), c) - compressions.begin());
  };
  QComboBox* compression = addList(form, IEMSG_COMPRESSION, names, entryOf(fWork.TIFF_Compression));
  QComboBox* colors = addList(form, IEMSG_COLORS, {"2", "16", "256", "16M"}, fWork.TIFF_Colors);
  addSizes(form);

  // Both choose functions get the whole record, so after either choice both lists are re-read from
  // fWork; the signal blockers keep that reset from calling these handlers again.
  const auto show = [this, compression, colors, entryOf] {
    const QSignalBlocker a(compression), b(colors);
    compression->setCurrentIndex(entryOf(fWork.TIFF_Compression));
    colors->setCurrentIndex(fWork.TIFF_Colors);
    changed();
  };
  connect(compression, &QComboBox::currentIndexChanged, this, [this, compressions, show](int entry) {
    chooseTIFFCompression(fWork, compressions[size_t(entry)]);
    show();
  });
  connect(colors, &QComboBox::currentIndexChanged, this, [this, show](int entry) {
    chooseTIFFColors(fWork, TPreviewTIFFColors(entry));
    show();
  });
  return page;
}

QWidget* TfIOPreviews::buildGIFPage() {
  auto* page = new QWidget;
  auto* form = new QFormLayout(page);
  // The entry index itself is stored, from 0 for B/W to 7 for 256.
  QComboBox* colors = addList(form, IEMSG_COLORS, {"B/W", "4", "8", "16", "32", "64", "128", "256"}, fWork.GIF_ColorsEntry);
  addSizes(form);
  connect(colors, &QComboBox::currentIndexChanged, this, [this](int entry) {
    fWork.GIF_ColorsEntry = entry;
    changed();
  });
  return page;
}

QWidget* TfIOPreviews::buildCompressionColorsPage(int compressionEntry, const QStringList& colorEntries,
                                                  int colorEntry, std::function<void(int, int)> set) {
  auto* page = new QWidget;
  auto* form = new QFormLayout(page);
  QComboBox* compression = addList(form, IEMSG_COMPRESSION, {"Uncompressed", "RLE"}, compressionEntry);
  QComboBox* colors = addList(form, IEMSG_COLORS, colorEntries, colorEntry);
  addSizes(form);
  // A change in either list passes both current indices to set, so the record always receives the
  // pair together.
  const auto update = [this, compression, colors, set] {
    set(compression->currentIndex(), colors->currentIndex());
    changed();
  };
  connect(compression, &QComboBox::currentIndexChanged, this, update);
  connect(colors, &QComboBox::currentIndexChanged, this, update);
  return page;
}

QWidget* TfIOPreviews::buildPNGPage() {
  auto* page = new QWidget;
  auto* form = new QFormLayout(page);
  QComboBox* colors = addList(form, IEMSG_COLORS, kPNGColors, fWork.PNG_Colors);
  addSizes(form);
  connect(colors, &QComboBox::currentIndexChanged, this, [this](int entry) {
    fWork.PNG_Colors = TPreviewPNGColors(entry);
    changed();
  });
  return page;
}

QWidget* TfIOPreviews::buildTGAPage() {
  auto* page = new QWidget;
  auto* form = new QFormLayout(page);
  // TGA uses the PNG colour list, and its index is cast to TPreviewPNGColors.
  QComboBox* colors = addList(form, IEMSG_COLORS, kPNGColors, fWork.TGA_Colors);
  fCompressionBox = new QCheckBox(message(IEMSG_COMPRESSION));
  fCompressionBox->setAccessibleName(message(IEMSG_COMPRESSION));
  fCompressionBox->setChecked(fWork.TGA_Compressed);
  form->addRow(fCompressionBox);
  addSizes(form);
  connect(colors, &QComboBox::currentIndexChanged, this, [this](int entry) {
    fWork.TGA_Colors = TPreviewPNGColors(entry);
    changed();
  });
  connect(fCompressionBox, &QCheckBox::toggled, this, [this](bool on) {
    fWork.TGA_Compressed = on;
    changed();
  });
  return page;
}

}  // namespace vm
