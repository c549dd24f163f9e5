/*
 * Maps message numbers to English or simplified Chinese texts by a linear search of a fixed table,
 * and works out which language msSystem means from the locale environment variables. The
 * one-argument IEMessage takes the language from the global settings. The two-argument one
 * resolves msSystem itself, so callers never need systemMsgLanguage to get a text.
 */
#include "io/messages.h"

#include <cstdlib>
#include <string_view>

namespace vm {
namespace {

struct MessageEntry {
  int index;
  const char* english;
  const char* chinese;  // simplified; nullptr falls back to English
};

constexpr MessageEntry kMessages[] = {
    {IEMSG_PREVIEW, "Preview", "预览"},
    {IEMSG_ORIGINAL, "Original", "原图"},
    {IEMSG_RESULT, "Result", "效果图"},
    {IEMSG_OK, "OK", "确定"},
    {IEMSG_CANCEL, "Cancel", "取消"},
    {IEMSG_LOCKPREVIEW, "Lock preview", "锁定预览"},
    {IEMSG_PARAMETERSPREVIEW, "Parameter Preview", "参数预览"},
    {IEMSG_QUALITY, "Quality", "质量"},
    {IEMSG_ORIGINALSIZE, "Original size", "原始大小"},
    {IEMSG_COMPRESSEDSIZE, "Compressed size", "压缩大小"},
    {IEMSG_ADVANCED, "Advanced", "高级"},
    {IEMSG_COMPRESSION, "Compression", "压缩"},
    {IEMSG_COLORS, "Colors", "颜色"},
    {IEMSG_APPLY, "Apply", "应用"},
    {IEMSG_RATE, "Rate", "比率"},
    {IEMSG_WINDOWSVIDEO, "Windows Video", "Windows视频"},
    {IEMSG_ALLGRAPHICS, "All Graphics Files", "一般图像文件"},
    {IEMSG_ALLFILES, "All Files", "所有文件"},
    {IEMSG_LOSSLESS, "Lossless", "无损"},
    {IEMSG_SPEED, "Speed", "速度"},
};

}  // namespace

TMsgLanguage systemMsgLanguage() {
  // Checked in priority order, and the first variable that is set and non-empty decides alone:
  // LC_ALL=C with LANG=zh_CN gives English.
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(var);
    if (!value || !*value) continue;
    std::string_view locale(value);
    if (!locale.starts_with("zh")) return msEnglish;
    // Traditional script regions; everything else Chinese is simplified.
    if (locale.find("TW") != std::string_view::npos || locale.find("HK") != std::string_view::npos ||
        locale.find("MO") != std::string_view::npos || locale.find("Hant") != std::string_view::npos)
      return msChineseTraditionalBig5;
    return msChinese;
  }
  return msEnglish;
}

std::string IEMessage(int index) { return IEMessage(index, IEGlobalSettings().MsgLanguage); }

std::string IEMessage(int index, TMsgLanguage language) {
  if (language == msSystem) language = systemMsgLanguage();
  for (const auto& entry : kMessages) {
    if (entry.index != index) continue;
    // Only msChinese picks the Chinese text; every other language, and entries whose Chinese is
    // null, get English.
    return language == msChinese && entry.chinese ? entry.chinese : entry.english;
  }
  // A number missing from the table gives an empty string.
  return {};
}

}  // namespace vm
