// TForm18: the ribbon's four pages with every control, named as the commands know them.
// Hints show on hover for the zoom and navigation groups, open and save, undo and redo, and
// rotate and flip; every other hint is kept as the control's accessible name only.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <type_traits>

#include "app/form18.h"
#include "platform/ribbon/ribbon.h"
#include "platform/ribbon/ribbon_buttons.h"
#include "platform/ribbon/selectors.h"

namespace vm {
namespace {

// Passed as the second argument of setHint and named: kShowHint also shows the hint as a tooltip
// on hover, while kKeepHint leaves it as the accessible name only.
constexpr bool kShowHint = true;
constexpr bool kKeepHint = false;

// The template argument picks the button class, BadgeGlowButton for open and save as; otherwise it
// is GlowButton, with a large layout and not checkable unless the caller says so.
template <class Button = GlowButton>
Button* makeButton(const char* name, const char* icon, const QString& hint, bool showHint,
                   GlowButton::Layout layout = GlowButton::Layout::Large, bool checkable = false) {
  auto* b = new Button(QString::fromLatin1(name), QString::fromLatin1(icon));
  b->setHint(hint, showHint);
  b->setButtonLayout(layout);
  b->setCheckable(checkable);
  return b;
}

// The small buttons of the image and settings groups show a caption instead of a hint; their hint
// stays empty.
GlowButton* captionButton(const char* name, const char* icon, const QString& caption) {
  auto* b = makeButton(name, icon, QString(), kKeepHint, GlowButton::Layout::Small);
  b->setCaption(caption);
  return b;
}

// A standard control with its hint as accessible name, shown as a tooltip only when asked.
// On Linux Qt names a combo box by its current text, so there the hint is its description,
// and an editable one's text field takes the hint as its name.
template <class Widget>
Widget* named(Widget* w, const char* name, const QString& hint, bool showHint) {
  // The object name is the same as the form field the control is stored in, as it is for the
  // buttons.
  w->setObjectName(QString::fromLatin1(name));
  w->setAccessibleName(hint);
  // if constexpr drops this block when compiling for any widget that is not a combo box, so those
  // types need no lineEdit member.
  if constexpr (std::is_base_of_v<QComboBox, Widget>) {
    w->setAccessibleDescription(hint);
    // lineEdit() returns null for a combo box that is not editable, so only editable ones get
    // their text field named; ComboBox1 is made editable before this call for that reason.
    if (w->lineEdit()) w->lineEdit()->setAccessibleName(hint);
  }
  if (showHint) w->setToolTip(hint);
  return w;
}

}  // namespace

// Creates every ribbon control, stores it in its form field and places it in a group. In each add
// call the widget comes first and then its row and column; large buttons pass 3 after these, and
// the small controls stack in rows 0 to 2.
void TForm18::buildRibbon() {
  using L = GlowButton::Layout;
  // Pages are added in the order view, print, edit, size, so their indexes are 0 to 3; the tab
  // handler passes that index to Size->pageOpened.
  auto* ribbon = AdvToolBarPager1;

  // 查看
  RibbonPage* view = ribbon->addPage("AdvToolBarPager11", QStringLiteral("查看"));
  RibbonGroup* open = view->addGroup(QStringLiteral("打开图片"));
  AdvBadgeGlowButton1 = makeButton<BadgeGlowButton>("AdvBadgeGlowButton1", "open", QStringLiteral("打开图像文件"), kShowHint);
  AdvBadgeGlowButton2 = makeButton<BadgeGlowButton>("AdvBadgeGlowButton2", "save-as", QStringLiteral("另存为图像"), kShowHint);
  // The properties button has no hint and shows a caption instead, so it is the only large button
  // in its group with a label but no tooltip.
  AdvGlowButton22 = makeButton("AdvGlowButton22", "properties", QString(), kKeepHint);
  AdvGlowButton22->setCaption(QStringLiteral("属 性"));
  open->add(AdvBadgeGlowButton1, 0, 0, 3);
  open->add(AdvBadgeGlowButton2, 0, 1, 3);
  open->add(AdvGlowButton22, 0, 2, 3);

  RibbonGroup* zoom = view->addGroup(QStringLiteral("缩 放"));
  AdvGlowButton10 = makeButton("AdvGlowButton10", "zoom-in", QStringLiteral("放大"), kShowHint, L::IconOnly);
  AdvGlowButton11 = makeButton("AdvGlowButton11", "zoom-out", QStringLiteral("缩小"), kShowHint, L::IconOnly);
  AdvGlowButton12 = makeButton("AdvGlowButton12", "zoom-original", QStringLiteral("原始尺寸"), kShowHint, L::IconOnly);
  AdvGlowButton24 = makeButton("AdvGlowButton24", "full-screen", QStringLiteral("全屏"), kShowHint, L::IconOnly);
  // Drag browse is checkable, so it stays pressed while the mode is on, unlike the four zoom
  // buttons before it.
  AdvGlowButton26 = makeButton("AdvGlowButton26", "drag-browse", QStringLiteral("拖动浏览"), kShowHint, L::IconOnly, true);
  TrackBar1 = named(new QSlider(Qt::Horizontal), "TrackBar1", QStringLiteral("缩放"), kShowHint);
  TrackBar1->setRange(0, 500);
  TrackBar1->setValue(100);
  // A page step of 1 makes Page Up, Page Down and clicks on the groove move the slider by one
  // unit, the same as the arrow keys do by default.
  TrackBar1->setPageStep(1);
  TrackBar1->setTickPosition(QSlider::NoTicks);
  TrackBar1->setMinimumWidth(170);
  zoom->add(AdvGlowButton10, 0, 0);
  zoom->add(AdvGlowButton11, 0, 1);
  zoom->add(AdvGlowButton12, 0, 2);
  zoom->add(AdvGlowButton24, 0, 3);
  zoom->add(AdvGlowButton26, 0, 4);
  // The slider sits under the five icon buttons, starting in row 1 and reaching across all five
  // columns.
  zoom->add(TrackBar1, 1, 0, 2, 5);

  RibbonGroup* navigate = view->addGroup(QStringLiteral("导 航"));
  AdvGlowButton8 = makeButton("AdvGlowButton8", "previous-image", QStringLiteral("上一张图片"), kShowHint);
  AdvGlowButton4 = makeButton("AdvGlowButton4", "slideshow", QStringLiteral("播放幻灯片"), kShowHint);
  AdvGlowButton7 = makeButton("AdvGlowButton7", "next-image", QStringLiteral("下一张图片"), kShowHint);
  AdvGlowButton27 = makeButton("AdvGlowButton27", "delete-file", QStringLiteral("删除文件"), kShowHint);
  navigate->add(AdvGlowButton8, 0, 0, 3);
  navigate->add(AdvGlowButton4, 0, 1, 3);
  navigate->add(AdvGlowButton7, 0, 2, 3);
  navigate->add(AdvGlowButton27, 0, 3, 3);

  RibbonGroup* image = view->addGroup(QStringLiteral("图 像"));
  AdvGlowButton21 = captionButton("AdvGlowButton21", "wallpaper", QStringLiteral("设置桌面背景"));
  ComboBox2 = named(new QComboBox, "ComboBox2", QStringLiteral("桌面背景位置"), kKeepHint);
  ComboBox2->addItems({QStringLiteral("居中"), QStringLiteral("平铺"), QStringLiteral("拉伸"), QStringLiteral("填充"),
                       QStringLiteral("适应")});
  // Of the five wallpaper placements, index 2, stretch, is the default.
  ComboBox2->setCurrentIndex(2);
  image->add(AdvGlowButton21, 0, 0);
  image->add(ComboBox2, 1, 0);

  RibbonGroup* settings = view->addGroup(QStringLiteral("设 置"));
  AdvGlowButton25 = captionButton("AdvGlowButton25", "default-viewer", QStringLiteral("设置为默认查看器"));
  AdvGlowButton28 = captionButton("AdvGlowButton28", "context-menu", QStringLiteral("添加右键菜单"));
  settings->add(AdvGlowButton25, 0, 0);
  settings->add(AdvGlowButton28, 1, 0);
  // Colour management is a small checkable button that keeps its state and shows its hint on
  // hover, in the last of the three settings rows.
  agb_ColorManagement = makeButton("agb_ColorManagement", "color-management", QStringLiteral("按显示器的色彩配置显示图像"),
                                   kShowHint, L::Small, true);
  agb_ColorManagement->setCaption(QStringLiteral("色彩管理"));
  settings->add(agb_ColorManagement, 2, 0);

  // 打印
  RibbonPage* print = ribbon->addPage("AdvToolBarPager12", QStringLiteral("打印"));
  // Both print buttons keep their hints as accessible names only, and each sits alone in its own
  // group.
  AdvGlowButton6 = makeButton("AdvGlowButton6", "print-full", QStringLiteral("打印完整图片"), kKeepHint);
  AdvGlowButton5 = makeButton("AdvGlowButton5", "print-selection", QStringLiteral("打印圈选图片"), kKeepHint);
  print->addGroup(QStringLiteral("完整打印"))->add(AdvGlowButton6, 0, 0, 3);
  print->addGroup(QStringLiteral("打印所选"))->add(AdvGlowButton5, 0, 0, 3);

  // 编辑
  RibbonPage* edit = ribbon->addPage("AdvPage2", QStringLiteral("编辑"));
  RibbonGroup* tools = edit->addGroup(QStringLiteral("编 辑"));
  // Select area and the four drawing tools are checkable and stay down while active; select
  // objects, crop, undo and redo are plain buttons.
  AdvGlowButton20 = makeButton("AdvGlowButton20", "select-area", QStringLiteral("选择区域"), kKeepHint, L::IconOnly, true);
  AdvGlowButton18 = makeButton("AdvGlowButton18", "select-objects", QStringLiteral("选择"), kKeepHint, L::IconOnly);
  AdvGlowButton16 = makeButton("AdvGlowButton16", "crop", QStringLiteral("裁剪"), kKeepHint, L::IconOnly);
  AdvGlowButton9 = makeButton("AdvGlowButton9", "arrow", QStringLiteral("增加箭头"), kKeepHint, L::IconOnly, true);
  // AdvGlowButton2 is the box tool, not the save as button, which is AdvBadgeGlowButton2.
  AdvGlowButton2 = makeButton("AdvGlowButton2", "box", QStringLiteral("增加方框"), kKeepHint, L::IconOnly, true);
  AdvGlowButton14 = makeButton("AdvGlowButton14", "ellipse", QStringLiteral("增加圆形"), kKeepHint, L::IconOnly, true);
  AdvGlowButton15 = makeButton("AdvGlowButton15", "text", QStringLiteral("增加文本"), kKeepHint, L::IconOnly, true);
  AdvOfficePenWidthSelector1 = named(new PenWidthSelector, "AdvOfficePenWidthSelector1", QStringLiteral("线宽选择"), kKeepHint);
  // Each colour selector takes the name of its icon, pen-color here and font-color for the font
  // colour.
  AdvOfficeColorSelector1 = named(new ColorSelector("pen-color"), "AdvOfficeColorSelector1", QStringLiteral("颜色选择"), kKeepHint);
  AdvGlowButton17 = makeButton("AdvGlowButton17", "undo", QStringLiteral("撤消"), kShowHint, L::IconOnly);
  AdvGlowButton23 = makeButton("AdvGlowButton23", "redo", QStringLiteral("重做"), kShowHint, L::IconOnly);
  tools->add(AdvGlowButton20, 0, 0);
  tools->add(AdvGlowButton18, 0, 1);
  tools->add(AdvGlowButton16, 0, 2);
  // Undo and redo go at the end of the first row, after crop.
  tools->add(AdvGlowButton17, 0, 3);
  tools->add(AdvGlowButton23, 0, 4);
  tools->add(AdvGlowButton9, 1, 0);
  tools->add(AdvGlowButton2, 1, 1);
  tools->add(AdvGlowButton14, 1, 2);
  tools->add(AdvGlowButton15, 1, 3);
  tools->add(AdvOfficePenWidthSelector1, 2, 0, 1, 2);
  tools->add(AdvOfficeColorSelector1, 2, 2, 1, 2);

  RibbonGroup* font = edit->addGroup(QStringLiteral("字 体"));
  AdvOfficeFontSelector2 = named(new FontNameSelector, "AdvOfficeFontSelector2", QStringLiteral("字体名称"), kKeepHint);
  // The font name and size selectors start on Arial and 14, set as text rather than by index.
  AdvOfficeFontSelector2->setCurrentText(QStringLiteral("Arial"));
  AdvOfficeFontSizeSelector1 = named(new FontSizeSelector, "AdvOfficeFontSizeSelector1", QStringLiteral("字体大小"), kKeepHint);
  AdvOfficeFontSizeSelector1->setCurrentText(QStringLiteral("14"));
  AdvOfficeColorSelector2 = named(new ColorSelector("font-color"), "AdvOfficeColorSelector2", QStringLiteral("字体颜色"), kKeepHint);
  agb_Bold = makeButton("agb_Bold", "bold", QStringLiteral("粗体"), kKeepHint, L::IconOnly, true);
  agb_Italic = makeButton("agb_Italic", "italic", QStringLiteral("斜体"), kKeepHint, L::IconOnly, true);
  agb_Underline = makeButton("agb_Underline", "underline", QStringLiteral("下划线"), kKeepHint, L::IconOnly, true);
  agb_AlignLeft = makeButton("agb_AlignLeft", "align-left", QStringLiteral("左对齐"), kKeepHint, L::IconOnly, true);
  agb_AlignCenter = makeButton("agb_AlignCenter", "align-center", QStringLiteral("中对齐"), kKeepHint, L::IconOnly, true);
  agb_AlignRight = makeButton("agb_AlignRight", "align-right", QStringLiteral("右对齐"), kKeepHint, L::IconOnly, true);
  // The group is a child of the form, so the form owns it; being exclusive, it keeps exactly one
  // alignment checked, and exclusive is already the default for a QButtonGroup.
  auto* alignment = new QButtonGroup(this);
  alignment->setExclusive(true);
  // addButton needs QAbstractButton pointers, so GlowButton has to derive from it.
  for (GlowButton* b : {agb_AlignLeft, agb_AlignCenter, agb_AlignRight}) alignment->addButton(b);
  // Left alignment is checked at the start, so the group begins with one choice.
  agb_AlignLeft->setChecked(true);
  font->add(AdvOfficeFontSelector2, 0, 0, 1, 3);
  font->add(AdvOfficeFontSizeSelector1, 0, 3);
  font->add(agb_Bold, 1, 0);
  font->add(agb_Italic, 1, 1);
  font->add(agb_Underline, 1, 2);
  font->add(AdvOfficeColorSelector2, 1, 3);
  font->add(agb_AlignLeft, 2, 0);
  font->add(agb_AlignCenter, 2, 1);
  font->add(agb_AlignRight, 2, 2);

  RibbonGroup* rotate = edit->addGroup(QStringLiteral("旋 转"));
  RadioButton1 = named(new QRadioButton(QStringLiteral("顺时针")), "RadioButton1", QStringLiteral("顺时针"), kKeepHint);
  RadioButton2 = named(new QRadioButton(QStringLiteral("逆时针")), "RadioButton2", QStringLiteral("逆时针"), kKeepHint);
  // Clockwise is checked at the start; ImageTransforms::rotate reads this button and makes the
  // angle negative for it.
  RadioButton1->setChecked(true);
  auto* angle = new QComboBox;
  angle->setEditable(true);  // before naming, which names its text field too
  ComboBox1 = named(angle, "ComboBox1", QStringLiteral("旋转角度"), kKeepHint);
  // Because the box is editable, other angles can be typed besides 90 and 180; rotate parses the
  // trimmed text as a whole number and shows an error otherwise.
  ComboBox1->addItems({QStringLiteral("90"), QStringLiteral("180")});
  ComboBox1->setCurrentText(QStringLiteral("90"));
  // Rotate is a large button in column 1 across all three rows, with the two flips stacked in
  // column 2.
  AdvGlowButton1 = makeButton("AdvGlowButton1", "rotate", QStringLiteral("旋转"), kShowHint);
  AdvGlowButton3 = makeButton("AdvGlowButton3", "flip-horizontal", QStringLiteral("水平翻转"), kShowHint, L::IconOnly);
  AdvGlowButton13 = makeButton("AdvGlowButton13", "flip-vertical", QStringLiteral("垂直翻转"), kShowHint, L::IconOnly);
  rotate->add(RadioButton1, 0, 0);
  rotate->add(RadioButton2, 1, 0);
  rotate->add(ComboBox1, 2, 0);
  rotate->add(AdvGlowButton1, 0, 1, 3);
  rotate->add(AdvGlowButton3, 0, 2);
  rotate->add(AdvGlowButton13, 1, 2);

  // 尺寸
  RibbonPage* size = ribbon->addPage("AdvPage3", QStringLiteral("尺寸"));
  RibbonGroup* resize = size->addGroup(QStringLiteral("调整图像大小"));
  Edit2 = named(new QLineEdit, "Edit2", QStringLiteral("水平像素"), kKeepHint);
  Edit3 = named(new QLineEdit, "Edit3", QStringLiteral("垂直像素"), kKeepHint);
  auto* widthLabel = new QLabel(QStringLiteral("水平"));
  auto* heightLabel = new QLabel(QStringLiteral("垂直"));
  // The buddy ties each label to its edit field, giving the field a visible caption that focus and
  // accessibility can follow.
  widthLabel->setBuddy(Edit2);
  heightLabel->setBuddy(Edit3);
  // Both size fields have the same fixed width of 80 pixels.
  for (QLineEdit* e : {Edit2, Edit3}) e->setFixedWidth(80);
  RadioButton3 = named(new QRadioButton(QStringLiteral("像素")), "RadioButton3", QStringLiteral("像素"), kKeepHint);
  RadioButton4 = named(new QRadioButton(QStringLiteral("百分比")), "RadioButton4", QStringLiteral("百分比"), kKeepHint);
  // Pixels is the default unit, and keep aspect ratio starts checked.
  RadioButton3->setChecked(true);
  CheckBox1 = named(new QCheckBox(QStringLiteral("保持纵横比")), "CheckBox1", QStringLiteral("保持纵横比"), kKeepHint);
  CheckBox1->setChecked(true);
  AdvGlowButton19 = makeButton("AdvGlowButton19", "resize", QStringLiteral("调整图像大小"), kKeepHint);
  resize->add(widthLabel, 0, 0);
  resize->add(Edit2, 0, 1);
  resize->add(heightLabel, 1, 0);
  resize->add(Edit3, 1, 1);
  resize->add(RadioButton3, 0, 2);
  resize->add(RadioButton4, 1, 2);
  // The aspect ratio box fills the third row under the fields and the unit choices, across three
  // columns.
  resize->add(CheckBox1, 2, 0, 1, 3);
  resize->add(AdvGlowButton19, 0, 3, 3);

  // Opens on page 0, the view page.
  ribbon->setActivePageIndex(0);
}

}  // namespace vm
