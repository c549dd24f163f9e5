/*
 * Picks each text of the print dialog from an English and Chinese pair by the engine's message
 * language, looked up again on every call, so a change of language shows in the next text asked
 * for. printText indexes one table by the enum's value, the position and size lists are built in
 * the order given, and unitText chooses by the unit's factor.
 */
#include "print_dialog/print_dialog_texts.h"

#include <QStringList>
#include <iterator>

#include "io/messages.h"

namespace vm {

namespace {

struct Pair {
  const char* english;
  const char* chinese;
};

// msSystem defers to the system's language; every language but Chinese reads English.
bool chinese() {
  TMsgLanguage language = IEGlobalSettings().MsgLanguage;
  if (language == msSystem) language = systemMsgLanguage();
  return language == msChinese;
}

// The Chinese literals are UTF-8 bytes, so both sides go through fromUtf8.
QString pick(const Pair& p) { return QString::fromUtf8(chinese() ? p.chinese : p.english); }

QStringList pickAll(std::initializer_list<Pair> pairs) {
  QStringList out;
  for (const Pair& p : pairs) out << pick(p);
  return out;
}

}  // namespace

QString printText(TPrintText text) {
  // The entries follow TPrintText's order exactly, because the enum's value is the index: a new
  // text needs its pair at the same place in both.
  static const Pair table[] = {
      {"Print", "打印"},
      {"Preview", "预览"},
      {"Margins", "页边距"},
      {"inches", "英寸"},
      {"Top", "上"},
      {"Left", "左"},
      {"Right", "右"},
      {"Bottom", "下"},
      {"Size and Location", "位置/大小"},
      {"Position", "位置"},
      {"Print Size", "大小"},
      {"Width", "宽度"},
      {"Height", "高度"},
      {"Pages Across", "页面对面"},
      {"Pages Down", "页面向下"},
      {"Other", "其他"},
      {"Gamma correction", "伽玛校正"},
      {"Measurement", "测量单位"},
      {"Printer", "打印机"},
      {"Print Setup", "打印机设置"},
      {"OK", "确定"},
      {"Cancel", "取消"},
      {"Page %1 of %2", "%1的页面%2"},
      {"The Print Preview could not be displayed because a printer has not been configured on this computer.",
       "The Print Preview could not be displayed because a printer has not been configured on this computer."},
      {"The margins leave no room for the image on the page.", "页边距超出了页面，没有打印图像的空间。"},
      {"A poster needs at least one page across and one page down.", "海报至少需要横向一页和纵向一页。"},
      {"The image could not be printed.", "无法打印图像。"},
      {"PDF file", "PDF 文件"},
      {"Previous page", "上一页"},
      {"Next page", "下一页"},
      {"Print the annotations", "打印标注"},
  };
  // Stops the build when the table and the enum differ in length, as long as Annotations stays the
  // last enumerator.
  static_assert(std::size(table) == size_t(TPrintText::Annotations) + 1, "one entry per text");
  return pick(table[int(text)]);
}

QStringList printPositionTexts() {
  return pickAll({{"Top Left", "左上角"},
                  {"Top Center", "顶部中央"},
                  {"Top Right", "右上角"},
                  {"Center Left", "左中央"},
                  {"Center", "中央"},
                  {"Center Right", "右中央"},
                  {"Bottom Left", "左下角"},
                  {"Bottom Center", "底部中央"},
                  {"Bottom Right", "右下角"}});
}

QStringList printSizeTexts() {
  return pickAll({{"Normal", "正常"},
                  {"Fit to page", "适合页面"},
                  {"Stretch to page", "拉伸到页面大小"},
                  {"Fill page", "填写页面"},
                  {"Specified size", "指定大小"},
                  {"Poster", "海报"}});
}

QString unitText(TIEDialogsMeasureUnit unit) {
  // Only a factor of exactly 1.0 counts as inches; any other unit reads "cm" in both languages.
  return MeasureUnitFactor(unit) == 1.0 ? printText(TPrintText::Inches) : QStringLiteral("cm");
}

}  // namespace vm
