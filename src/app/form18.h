// TForm18, the viewer's main window: the ribbon with every command's control, the thin
// progress bar, the image view ImageVect1 with the hidden folder list and the page navigator,
// and the status bar. This file and form18.cpp hold construction and wiring; the show-file
// steps, browsing, the slideshow, full screen and the ribbon's contents live in files of
// their own beside it.
#pragma once

#include <QString>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>

#include "app/decode_job.h"
#include "image/pixel_format.h"
#include "platform/ribbon/frameless_window.h"

class QAbstractButton;
class QCheckBox;
class QKeySequence;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSlider;
class QWidget;

namespace vm {

class BadgeGlowButton;
class ColorSelector;
class FontNameSelector;
class FontSizeSelector;
class GlowButton;
class PanelStatusBar;
class PenWidthSelector;
class Ribbon;
class ShapeButton;
class TIEFileListBox;
class TImageInfo;
class TImageVect;
class TIOParams;
class TIEPrinter;
struct TIEMemoEditCharInfo;
class ThinProgressBar;
class Slideshow;
class Preloader;

class ShellIntegration;
enum class SizeUnit;

class TForm18 : public FramelessWindow {
  Q_OBJECT
 public:
  // How a show-file step reads the file: by content first (Auto), or by extension with the
  // content as fallback.
  enum class LoadMode { Auto, ByExtension };

  // decodingFile, when valid, is commandLineFile being decoded since start-up (in parallel
  // with building the window); the start-up show takes its result.
  explicit TForm18(const QString& commandLineFile = {}, std::future<DecodeResult> decodingFile = {},
                   QWidget* parent = nullptr);
  ~TForm18() override;

  // Application state the commands share.
  QString CurrentFile;     // the file the command line, the open command or a drop gave
  int SlideshowStop = 0;   // 1: a running slideshow stops at its next picture
  int EnterFullScreen = 0; // the Enter key's full-screen toggle
  int SizeFieldFocus = 0;  // 1: width field entered last, 2: height field
  // The file whose pixels are shown (every load that succeeds sets it); the delete command
  // removes this file.
  QString ShownFile;

  // --- ribbon (names as the commands know them) ---
  Ribbon* AdvToolBarPager1;
  BadgeGlowButton *AdvBadgeGlowButton1, *AdvBadgeGlowButton2;
  GlowButton *AdvGlowButton22, *AdvGlowButton10, *AdvGlowButton11, *AdvGlowButton12, *AdvGlowButton24,
      *AdvGlowButton26, *AdvGlowButton8, *AdvGlowButton4, *AdvGlowButton7, *AdvGlowButton27, *AdvGlowButton21,
      *AdvGlowButton25, *AdvGlowButton28, *AdvGlowButton6, *AdvGlowButton5, *AdvGlowButton20, *AdvGlowButton18,
      *AdvGlowButton16, *AdvGlowButton9, *AdvGlowButton2, *AdvGlowButton14, *AdvGlowButton15, *AdvGlowButton17,
      *AdvGlowButton23, *agb_Bold, *agb_Italic, *agb_Underline, *agb_AlignLeft, *agb_AlignCenter, *agb_AlignRight,
      *AdvGlowButton1, *AdvGlowButton3, *AdvGlowButton13, *AdvGlowButton19;
  QSlider* TrackBar1;
  QComboBox *ComboBox1, *ComboBox2;
  PenWidthSelector* AdvOfficePenWidthSelector1;
  ColorSelector *AdvOfficeColorSelector1, *AdvOfficeColorSelector2;
  FontNameSelector* AdvOfficeFontSelector2;
  FontSizeSelector* AdvOfficeFontSizeSelector1;
  QRadioButton *RadioButton1, *RadioButton2, *RadioButton3, *RadioButton4;
  QLineEdit *Edit2, *Edit3;
  QCheckBox* CheckBox1;

  // --- colour management (color_management_command.cpp) ---
  GlowButton* agb_ColorManagement;  // checked: images are shown converted for the display
  void agb_ColorManagementClick();  // remembers the choice in the user's settings and repaints
  // Gives every view the setting and the profile of the window's screen.
  void applyDisplayColor();

  // --- the rest of the window ---
  ThinProgressBar* AdvProgressBar1;
  TImageVect* ImageVect1;
  TIEFileListBox* IEFileListBox1;
  QWidget* Panel1;  // page navigator
  QWidget* Panel2;
  ShapeButton *AdvShapeButton4, *AdvShapeButton1;
  QLabel* Label3;
  PanelStatusBar* AdvOfficeStatusBar1;
  QTimer Timer1;
  TImageInfo* ImageInfo = nullptr;  // the properties window

  // --- commands ---
  void AdvBadgeGlowButton1Click();  // open
  void AdvBadgeGlowButton2Click();  // save as, the annotations merged
  void AdvGlowButton22Click();      // properties
  void AdvGlowButton7Click();       // next image
  void AdvGlowButton8Click();       // previous image
  void AdvGlowButton27Click();      // delete the shown file
  void AdvShapeButton1Click();      // next page
  void AdvShapeButton4Click();      // previous page
  void AdvGlowButton4Click();       // slideshow
  void AdvGlowButton24Click();      // full screen
  void AdvGlowButton10Click();      // zoom in
  void AdvGlowButton11Click();      // zoom out
  void AdvGlowButton12Click();      // 100 %
  void AdvGlowButton6Click();       // print the whole image
  void AdvGlowButton5Click();       // print the selection
  void TrackBar1Change();
  void TFfile(const QStringList& paths);  // files dropped on the window
  void UpdateStatus();
  void ShowPropertyIOParams(const TIOParams& params);
  void ImageVect1DblClick();
  void ImageVect1KeyDown(int& key);
  void ImageVect1MouseMove(int x, int y);
  void ImageVect1ViewChange();
  void ImageVect1Progress(int per);

  // Desktop commands.
  void AdvGlowButton21Click();  // the current file as the wallpaper, placed as ComboBox2 says
  void AdvGlowButton25Click();  // the viewer as the default program of the image types
  void AdvGlowButton28Click();  // "open with the viewer" for every file
  // The desktop the desktop commands change (this platform's by default; tests give their own).
  std::function<std::unique_ptr<ShellIntegration>()> OpenShellIntegration;

  // Full screen.
  void enterFullScreen();
  void restoreWindow();

  // The status panels' texts and the caption the ribbon shows.
  QString statusText(int panel) const;
  QString caption() const;

  // Tells of every image a command put in the view (its path).
  std::function<void(const QString& path)> OnImageShown;
  // The open and save dialogs; they return the chosen path, empty when cancelled.
  std::function<QString()> ExecuteOpenDialog;
  std::function<QString()> ExecuteSaveDialog;

  // The printer the print commands print on; the system's printers when empty.
  std::function<std::shared_ptr<TIEPrinter>()> OpenPrinter;

  // Slideshow pacing, 2000 ms per picture; tests shorten it.
  void setSlideshowDelay(int ms);
  bool slideshowRunning() const;

  // Called after every paint of the view (for timings).
  std::function<void()> OnViewPainted;

  // Where errors go (a message box by default; tests collect them).
  std::function<void(const QString& title, const QString& text)> ShowError;

  // --- edit, rotate and size pages (edit_commands.cpp, font_controls.cpp, size_page.cpp) ---
  void AdvGlowButton26Click();  // drag browse on/off
  void AdvGlowButton20Click();  // select area on/off
  void AdvGlowButton16Click();  // crop to the selection
  void AdvGlowButton18Click();  // object selection tool
  void AdvGlowButton9Click();   // arrow tool
  void AdvGlowButton2Click();   // box tool
  void AdvGlowButton14Click();  // ellipse tool
  void AdvGlowButton15Click();  // text tool
  void AdvOfficeColorSelector1SelectColor(TColor color);
  void AdvOfficePenWidthSelector1Select(int index);
  void AdvGlowButton17Click();  // undo
  void AdvGlowButton23Click();  // redo
  void AdvGlowButton3Click();   // flip horizontally
  void AdvGlowButton13Click();  // flip vertically
  void AdvGlowButton1Click();   // rotate by the angle box, in the chosen direction
  // The font controls to the text being edited, and back; `changing` keeps either from
  // triggering the other.
  void Controls2Text();
  void Text2Controls();
  void ImageVect1ActivateTextEdit();
  void AdvToolBarPager1TabClick(int page);
  void Edit2Enter();
  void Edit3Enter();
  void Edit2Change();
  void Edit3Change();
  void AdvGlowButton19Click();  // resize
  bool changing = false;
  std::unique_ptr<TIEMemoEditCharInfo> CharInfo;  // held only while the font controls sync
  // Plain messages to the user (a message box by default; tests collect them).
  std::function<void(const QString& text)> ShowMessage;

  // Runs a command, showing any error it raises through ShowError; the program goes on.
  void runGuarded(const std::function<void()>& command);

 protected:
  void resizeEvent(QResizeEvent* event) override;  // FormResize
  void showEvent(QShowEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void FormCreate(const QString& commandLineFile);
  void buildRibbon();
  void buildViewArea();
  void buildStatusBar();
  void wireCommands();
  void wireDesktopCommands();
  void wireView();
  void wireEditCommands();
  // Connects a button's click or a key sequence to a command run through runGuarded.
  void onClicked(QAbstractButton* button, void (TForm18::*command)());
  void onKeys(const QKeySequence& keys, void (TForm18::*command)());
  void wireFontControls();
  void wireSizePage();
  void FormResize();
  void applyMaximumSize();
  void Timer1Timer();

  // The show-file steps, in the order each caller lists; false when the load failed (then
  // nothing of the window changed and the user was told why).
  enum class ShowFrom { StartUp, Drop, OpenCommand };
  bool showFile(const QString& path, ShowFrom from);
  // Step 3: reads path into the view; on failure tells the user and changes nothing.
  bool loadIntoView(const QString& path, LoadMode mode, int imageIndex = -1, bool reportFailure = true);
  void reportLoadFailure(const QString& path, const QString& reason);
  void setCaption(const QString& caption);
  void writeSizeTexts();       // both of:
  void writeSizeFields();      // the size page's fields: the image's size
  void writeResolutionText();  // status panel 0
  // Edit page helpers: the template's attributes for a box or an ellipse, and the tool
  // buttons' mutual release: true when the clicked one is down (the others, crop and select
  // are then released); when it is up the layer goes back to object selection.
  void prepareTemplateStroke();
  void prepareShapeTemplate();
  bool toolDown(GlowButton* clicked);
  SizeUnit sizeUnit() const;  // the size page's unit: "像素" or "百分比"
  void updatePageNavigator(const QString& path);
  void fitToView();
  void decodeNeighboursAhead(int direction);
  void fillFolderList(const QString& path);
  void saveBounds();

  // Browsing helpers.
  QString listEntry() const;
  void stepImage(int direction);

  Slideshow* fSlideshow = nullptr;
  Preloader* fPreloader;
  std::future<DecodeResult> fDecodingAtStart;

  int Fleft = 0, Ftop = 0, Fwidth = 0, Fheight = 0;
  bool fBoundsSaved = false;
};

}  // namespace vm
