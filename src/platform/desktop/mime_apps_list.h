// An editor of mimeapps.list that changes only the entries it is asked to and keeps every
// other line (comments, groups and keys of other programs) as it was. Keys are MIME types,
// which contain '/', so a general settings parser that escapes such keys does not fit.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace vm {

inline const QString kDefaultApplications = QStringLiteral("Default Applications");
inline const QString kAddedAssociations = QStringLiteral("Added Associations");
inline const QString kRemovedAssociations = QStringLiteral("Removed Associations");

class MimeAppsList {
 public:
  explicit MimeAppsList(const QByteArray& text = {});
  QByteArray text() const;

  // The desktop-entry ids listed for type in group.
  QStringList entries(const QString& group, const QString& type) const;
  // Lists desktopId first for type in group, keeping the others after it.
  void putFirst(const QString& group, const QString& type, const QString& desktopId);
  // Takes desktopId out of type's list in group; an emptied list loses its line.
  void remove(const QString& group, const QString& type, const QString& desktopId);

 private:
  struct Range {
    int header;  // -1 when the group is missing
    int end;     // one past its last line
  };
  Range group(const QString& name) const;
  int keyLine(Range range, const QString& key) const;
  void setEntries(const QString& group, const QString& type, const QStringList& ids);

  QStringList lines_;
};

}  // namespace vm
