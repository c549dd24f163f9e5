// Moving files to the home trash of a private XDG data folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "platform/trash.h"

namespace vm {
namespace {

class TrashTest : public ::testing::Test {
 protected:
  // The fixture records both the old value of XDG_DATA_HOME and whether it was set at all, so
  // TearDown can tell an empty value from an absent one. It then points the trash at a temporary
  // folder.
  void SetUp() override {
    ASSERT_TRUE(dataHome.isValid() && files.isValid());
    saved = qgetenv("XDG_DATA_HOME");
    hadValue = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", dataHome.path().toUtf8());
  }
  // Restoring the variable here also undoes any change a test makes to it.
  void TearDown() override {
    if (hadValue)
      qputenv("XDG_DATA_HOME", saved);
    else
      qunsetenv("XDG_DATA_HOME");
  }
  // Creates a file in the scratch folder and returns its full path. A failed open is reported, but
  // the path is still returned.
  QString makeFile(const QString& name, const QByteArray& bytes) {
    const QString path = files.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
  }
  // The home trash lives in the folder "Trash" under the data folder, with a subfolder "files" for
  // the contents and a subfolder "info" for the records.
  QString trashPath(const QString& relative) const { return dataHome.filePath("Trash/" + relative); }
  // Gives an empty string when the file cannot be opened, so checks on a missing file fail by
  // comparison rather than by crashing.
  QString readText(const QString& path) const {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }

  // Both folders are removed together with the fixture.
  QTemporaryDir dataHome, files;
  QByteArray saved;
  bool hadValue = false;
};

TEST_F(TrashTest, FileMovesUnderFilesWithAnInfoRecordAndSameNamesStayApart) {
  // The space and the percent sign test how the record encodes the path.
  const QString first = makeFile("photo 1 %.png", "first");
  QString error;
  ASSERT_TRUE(moveFileToTrash(first, &error)) << error.toStdString();
  EXPECT_FALSE(QFile::exists(first));
  EXPECT_EQ(readText(trashPath("files/photo 1 %.png")), "first");
  const QString info = readText(trashPath("info/photo 1 %.png.trashinfo"));
  const QString encodedPath = QString::fromLatin1(QDir(files.path()).absolutePath().toUtf8().toPercentEncoding("/"));
  // The record's Path is percent-encoded with '/' kept: a space becomes %20 and '%' becomes %25.
  EXPECT_TRUE(info.startsWith("[Trash Info]\nPath=" + encodedPath + "/photo%201%20%25.png\n")) << info.toStdString();
  // DeletionDate is a local date and time to the second, as YYYY-MM-DDThh:mm:ss, with no time
  // zone.
  EXPECT_TRUE(info.contains(QRegularExpression("\nDeletionDate=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\n")));
  const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                                    QFile::WriteOther | QFile::ExeOther;
  // The trash's "files" folder grants no rights to the group or to other users.
  EXPECT_EQ(QFile::permissions(trashPath("files")) & others, QFile::Permissions());

  const QString second = makeFile("photo 1 %.png", "second");
  ASSERT_TRUE(moveFileToTrash(second, &error)) << error.toStdString();
  EXPECT_EQ(readText(trashPath("files/photo 1 %.png")), "first");
  // A second file of the same name does not overwrite the first. A number goes in before the
  // extension, "photo 1 %.2.png", and the info record takes the same name.
  EXPECT_EQ(readText(trashPath("files/photo 1 %.2.png")), "second");
  EXPECT_TRUE(QFile::exists(trashPath("info/photo 1 %.2.png.trashinfo")));
}

TEST_F(TrashTest, FailuresSayWhyAndLeaveNoRecord) {
  QString error;
  EXPECT_FALSE(moveFileToTrash(files.filePath("missing.png"), &error));
  // The error message names the missing file.
  EXPECT_TRUE(error.contains("missing.png")) << error.toStdString();
  EXPECT_FALSE(QFile::exists(trashPath("info/missing.png.trashinfo")));

  // A trash that cannot be made: the data folder is a file.
  const QString blocked = makeFile("not-a-folder", "x");
  // The data folder now points at a regular file, so the trash folders under it cannot be created;
  // TearDown puts the variable back.
  qputenv("XDG_DATA_HOME", blocked.toUtf8());
  const QString kept = makeFile("kept.png", "kept");
  error.clear();
  EXPECT_FALSE(moveFileToTrash(kept, &error));
  EXPECT_FALSE(error.isEmpty());
  // When the move fails, the source file stays where it was.
  EXPECT_TRUE(QFile::exists(kept));
}

}  // namespace
}  // namespace vm
