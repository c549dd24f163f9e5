// The engine's message table: texts of its dialogs and captions by number, in the language
// TIEGlobalSettings::MsgLanguage selects. English is the fallback for every entry.
#pragma once

#include <string>

#include "image/global_settings.h"

namespace vm {

inline constexpr int IEMSG_PREVIEW = 0;
inline constexpr int IEMSG_ORIGINAL = 1;
inline constexpr int IEMSG_RESULT = 2;
inline constexpr int IEMSG_OK = 3;
inline constexpr int IEMSG_CANCEL = 4;
inline constexpr int IEMSG_LOCKPREVIEW = 5;
inline constexpr int IEMSG_PARAMETERSPREVIEW = 37;
inline constexpr int IEMSG_QUALITY = 38;
inline constexpr int IEMSG_ORIGINALSIZE = 43;
inline constexpr int IEMSG_COMPRESSEDSIZE = 44;
inline constexpr int IEMSG_ADVANCED = 45;
inline constexpr int IEMSG_COMPRESSION = 47;
inline constexpr int IEMSG_COLORS = 57;
inline constexpr int IEMSG_APPLY = 118;
inline constexpr int IEMSG_RATE = 121;
inline constexpr int IEMSG_WINDOWSVIDEO = 123;
inline constexpr int IEMSG_ALLGRAPHICS = 129;
inline constexpr int IEMSG_ALLFILES = 130;
// The engine's own additions, for the pages of the newer formats.
inline constexpr int IEMSG_LOSSLESS = 200;
inline constexpr int IEMSG_SPEED = 201;

// The text of entry `index` (empty when no language has it).
std::string IEMessage(int index);
// The same in a given language, for windows whose language is fixed whatever the setting.
std::string IEMessage(int index, TMsgLanguage language);
// The language msSystem stands for, from the user's locale (LC_ALL, LC_MESSAGES, LANG).
TMsgLanguage systemMsgLanguage();

}  // namespace vm
