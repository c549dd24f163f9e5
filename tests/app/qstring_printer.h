// Lets GoogleTest print QStrings as text in failure messages (instead of their UTF-16 bytes).
#pragma once

#include <QString>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
