/*
 * Keeps mimeapps.list as a list of lines and edits it in place. group finds a section's line
 * range, keyLine finds a type's line inside it, and entries reads that line's ids. putFirst and
 * remove compute a new id list that setEntries writes back. Lines that are not touched stay
 * verbatim, and text() rejoins all lines with a newline after each.
 */
#include "platform/desktop/mime_apps_list.h"

namespace vm {

namespace {

// Any line whose trimmed text starts with '[' ends the group before it.
bool isGroupHeader(const QString& line) { return line.trimmed().startsWith('['); }

QString keyOf(const QString& line) {
  const QString trimmed = line.trimmed();
  // A comment line yields no key, so it never matches a MIME type.
  if (trimmed.startsWith('#')) return {};
  const qsizetype equals = trimmed.indexOf('=');
  return equals < 0 ? QString() : trimmed.left(equals).trimmed();
}

QStringList idsOf(const QString& line) {
  // Empty parts are dropped, so "a.desktop;;b.desktop;" gives two ids.
  return line.mid(line.indexOf('=') + 1).trimmed().split(';', Qt::SkipEmptyParts);
}

}  // namespace

MimeAppsList::MimeAppsList(const QByteArray& text) {
  lines_ = QString::fromUtf8(text).split('\n');
  // Drops the empty piece after a final newline, so text() does not add a blank line on each round
  // trip.
  if (!lines_.isEmpty() && lines_.last().isEmpty()) lines_.removeLast();
}

QByteArray MimeAppsList::text() const {
  QString joined;
  for (const QString& line : lines_) joined += line + '\n';
  return joined.toUtf8();
}

MimeAppsList::Range MimeAppsList::group(const QString& name) const {
  const QString header = '[' + name + ']';
  for (int i = 0; i < lines_.size(); ++i) {
    // Headers are compared trimmed, and only the first group with the name is used.
    if (lines_[i].trimmed() != header) continue;
    int end = i + 1;
    while (end < lines_.size() && !isGroupHeader(lines_[end])) ++end;
    return {i, end};
  }
  return {-1, -1};
}

int MimeAppsList::keyLine(Range range, const QString& key) const {
  // A missing group (header -1) yields no line.
  for (int i = range.header + 1; range.header >= 0 && i < range.end; ++i)
    if (keyOf(lines_[i]) == key) return i;
  return -1;
}

QStringList MimeAppsList::entries(const QString& groupName, const QString& type) const {
  const int line = keyLine(group(groupName), type);
  return line < 0 ? QStringList() : idsOf(lines_[line]);
}

void MimeAppsList::putFirst(const QString& groupName, const QString& type, const QString& desktopId) {
  QStringList ids = entries(groupName, type);
  // The id ends up exactly once and first: [a, v, b] becomes [v, a, b].
  ids.removeAll(desktopId);
  ids.prepend(desktopId);
  setEntries(groupName, type, ids);
}

void MimeAppsList::remove(const QString& groupName, const QString& type, const QString& desktopId) {
  QStringList ids = entries(groupName, type);
  // Only a list that held the id is rewritten, so an absent id leaves every line as it was.
  if (ids.removeAll(desktopId) > 0) setEntries(groupName, type, ids);
}

void MimeAppsList::setEntries(const QString& groupName, const QString& type, const QStringList& ids) {
  Range range = group(groupName);
  const int line = keyLine(range, type);
  const QString text = type + '=' + ids.join(';') + ';';
  if (line >= 0) {
    if (ids.isEmpty())
      lines_.removeAt(line);
    else if (idsOf(lines_[line]) != ids)  // an unchanged list keeps its spelling
      lines_[line] = text;
    return;
  }
  if (ids.isEmpty()) return;
  if (range.header < 0) {
    // A new group is set off by one blank line unless the file is empty or already ends blank.
    if (!lines_.isEmpty() && !lines_.last().trimmed().isEmpty()) lines_.append(QString());
    lines_.append('[' + groupName + ']');
    lines_.append(text);
    return;
  }
  int at = range.end;  // after the group's last entry, before the blank lines that end it
  while (at > range.header + 1 && lines_[at - 1].trimmed().isEmpty()) --at;
  lines_.insert(at, text);
}

}  // namespace vm
