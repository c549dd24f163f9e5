// TForm18, the viewer's main window: the ribbon with every command's control, the thin
// progress bar, the image view ImageVect1 with the page navigator, and the status bar. The
// window builds them and wires them to the objects that own the commands (one per ribbon page
// or concern, each beside this file); the handler names the commands are known by forward to
// them. What the user works on is the session's: the folder, the documents and the one shown.
#pragma once

#include <QString>
#include <QTimer>
#include <functional>
#include <future>
#include <memory>

#include "app/user_prompts.h"
#include "document/browse_session.h"
#include "document/decode_job.h"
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
class BrowseCommands;
class ColorSelector;
class DesktopCommands;
class EditTools;
class FileCommands;
class FontControls;
class FontNameSelector;
class FontSizeSelector;
class GlowButton;
class ImageTransforms;
class PanelStatusBar;
class PenWidthSelector;
class Ribbon;
class ScreenModes;
class ShapeButton;
class SizePage;
class TImageInfo;
class TImageVect;
class TIOParams;
class ThinProgressBar;
class ViewCommands;

class TForm18 : public FramelessWindow {
  Q_OBJECT
 public:
  // decodingFile, when valid, is commandLineFile being decoded since start-up (in parallel
  // with building the window); the start-up show takes its result.
  explicit TForm18(const QString& commandLineFile = {}, std::future<DecodeResult> decodingFile = {},
                   QWidget* parent = nullptr);
  ~TForm18() override;

  // The file the command line, the open command or a drop opened (the wallpaper's).
  QString CurrentFile;

  // --- ribbon (names as the commands know them) ---
  Ribbon* AdvToolBarPager1;
  BadgeGlowButton *AdvBadgeGlowButton1, *AdvBadgeGlowButton2;
  GlowButton *AdvGlowButton22, *AdvGlowButton10, *AdvGlowButton11, *AdvGlowButton12, *AdvGlowButton24,
      *AdvGlowButton26, *AdvGlowButton8, *AdvGlowButton4, *AdvGlowButton7, *AdvGlowButton27, *AdvGlowButton21,
      *AdvGlowButton25, *AdvGlowButton28, *AdvGlowButton6, *AdvGlowButton5, *AdvGlowButton20, *AdvGlowButton18,
      *AdvGlowButton16, *AdvGlowButton9, *AdvGlowButton2, *AdvGlowButton14, *AdvGlowButton15, *AdvGlowButton17,
      *AdvGlowButton23, *agb_Bold, *agb_Italic, *agb_Underline, *agb_AlignLeft, *agb_AlignCenter, *agb_AlignRight,
      *AdvGlowButton1, *AdvGlowButton3, *AdvGlowButton13, *AdvGlowButton19;
  GlowButton* agb_ColorManagement;  // checked: images are shown converted for the display
  QSlider* TrackBar1;
  QComboBox *ComboBox1, *ComboBox2;
  PenWidthSelector* AdvOfficePenWidthSelector1;
  ColorSelector *AdvOfficeColorSelector1, *AdvOfficeColorSelector2;
  FontNameSelector* AdvOfficeFontSelector2;
  FontSizeSelector* AdvOfficeFontSizeSelector1;
  QRadioButton *RadioButton1, *RadioButton2, *RadioButton3, *RadioButton4;
  QLineEdit *Edit2, *Edit3;
  QCheckBox* CheckBox1;

  // --- the rest of the window ---
  ThinProgressBar* AdvProgressBar1;
  TImageVect* ImageVect1;
  QWidget* Panel1;  // page navigator
  QWidget* Panel2;
  ShapeButton *AdvShapeButton4, *AdvShapeButton1;
  QLabel* Label3;
  PanelStatusBar* AdvOfficeStatusBar1;
  QTimer Timer1;
  TImageInfo* ImageInfo;  // the properties window

  // --- what the user works on, and the objects that own the commands ---
  BrowseSession* Session;
  TIEFileListBox* IEFileListBox1;  // the session's folder list
  UserPrompts Prompts;
  FileCommands* Files;
  BrowseCommands* Browse;
  ScreenModes* Screen;
  EditTools* Tools;
  ImageTransforms* Transforms;
  SizePage* Size;
  FontControls* Fonts;
  DesktopCommands* Desktop;
  ViewCommands* ViewPage;

  // --- the commands, by the names they are known by ---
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
  void AdvGlowButton21Click();      // the opened file as the wallpaper
  void AdvGlowButton25Click();      // the viewer as the default program of the image types
  void AdvGlowButton28Click();      // "open with the viewer" for every file
  void agb_ColorManagementClick();
  void TrackBar1Change();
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
  void AdvToolBarPager1TabClick(int page);
  void AdvGlowButton19Click();  // resize
  void TFfile(const QStringList& paths);  // files dropped on the window
  void UpdateStatus();
  void ImageVect1DblClick();
  void ImageVect1KeyDown(int& key);
  void ImageVect1MouseMove(int x, int y);
  void ImageVect1ViewChange();
  void ImageVect1Progress(int per);

  // The status panels' texts and the caption the ribbon shows.
  QString statusText(int panel) const;
  QString caption() const;
  // Whether a file is being read.
  bool loading() const { return Session->Busy(); }

  // Tells of every image shown (its path).
  std::function<void(const QString& path)> OnImageShown;
  // Called after every paint of the view (for timings).
  std::function<void()> OnViewPainted;

  // Slideshow pacing, 2000 ms per picture; tests shorten it.
  void setSlideshowDelay(int ms);
  bool slideshowRunning() const;

  // Runs a command, showing any error it raises through Prompts.ShowError; the program goes on.
  void runGuarded(const std::function<void()>& command);

 protected:
  void resizeEvent(QResizeEvent* event) override;  // FormResize
  void showEvent(QShowEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void FormCreate(const QString& commandLineFile, std::future<DecodeResult> decodingFile);
  void buildRibbon();
  void buildViewArea();
  void buildStatusBar();
  void buildCommands();
  void givePromptsTheirDialogs();
  void wireCommands();
  void wireView();
  void wireEditPages();
  // Connects a button's click or a key sequence to a command run through runGuarded.
  void onClicked(QAbstractButton* button, void (TForm18::*command)());
  void onKeys(const QKeySequence& keys, void (TForm18::*command)());
  void FormResize();
  void applyMaximumSize();
  void followScreen();
  void Timer1Timer();

  // show_file.cpp: the show-file steps as each way of showing asks for them.
  void documentShown(std::shared_ptr<Document> document, ShowOrigin origin);
  void loadFailed(const QString& path, const QString& reason, ShowOrigin origin);
  void setCaption(const QString& caption);
  void fitToView();
  void writeSizeTexts();       // both of:
  void writeResolutionText();  // status panel 0, and the size page's fields
};

}  // namespace vm
