// The registry writes of the Windows integration, checked against the documented table.
#include <gtest/gtest.h>

#include "platform/desktop/registry_records.h"

namespace vm {

// Checks the Windows association records: registryCommandLine and registryIconReference quote the
// program, defaultViewerWrites yields eight writes for each of twelve extensions in a fixed order,
// and contextMenuWrites adds one verb for every file. PrintTo, found by gtest in namespace vm,
// prints a failing RegistryWrite as root, key, value name and data.
void PrintTo(const RegistryWrite& w, std::ostream* os) {
  *os << (w.root == RegistryRoot::ClassesRoot ? "HKCR " : "HKCU ") << w.key.toStdString() << " ["
      << w.valueName.toStdString() << "] = " << w.data.toStdString();
}

namespace {

// A path with spaces and non-ASCII characters, so both quoting and Unicode handling are exercised.
const QString kExe = QStringLiteral("C:\\Program Files\\看图\\vuemark.exe");
// The quoted program followed by the quoted "%1" place holder for the opened file.
const QString kCommand = QStringLiteral("\"C:\\Program Files\\看图\\vuemark.exe\" \"%1\"");
// The quoted program followed by ",0", the index of its first icon.
const QString kIcon = QStringLiteral("\"C:\\Program Files\\看图\\vuemark.exe\",0");
constexpr auto CR = RegistryRoot::ClassesRoot;
constexpr auto CU = RegistryRoot::CurrentUser;

TEST(RegistryRecords, CommandLineAndIconQuoteTheProgram) {
  EXPECT_EQ(registryCommandLine(kExe), kCommand);
  EXPECT_EQ(registryIconReference(kExe), kIcon);
  // A "%2" in the path is not taken for a place holder.
  EXPECT_EQ(registryCommandLine("C:\\a%2b\\v.exe"), "\"C:\\a%2b\\v.exe\" \"%1\"");
}

TEST(RegistryRecords, DefaultViewerWritesEightRecordsPerExtensionInOrder) {
  const std::vector<RegistryWrite> writes = defaultViewerWrites(kExe);
  // 96 = 12 extensions × 8 writes.
  ASSERT_EQ(writes.size(), 96u);
  // Each extension repeats the Applications command and adds itself to SupportedTypes, then maps
  // the extension to its "<ext>_Auto_File" class with command and icon, first under HKCR and then
  // the same three under the current user's Software\Classes, whose keys start with a backslash.
  const std::vector<RegistryWrite> firstExtension{
      {CR, "Applications\\vuemark.exe\\shell\\open\\command", "", kCommand},
      {CR, "Applications\\vuemark.exe\\SupportedTypes", ".bmp", ""},
      {CR, ".bmp", "", "bmp_Auto_File"},
      {CR, "bmp_Auto_File\\shell\\open\\command", "", kCommand},
      {CR, "bmp_Auto_File\\DefaultIcon", "", kIcon},
      {CU, "\\Software\\Classes\\.bmp", "", "bmp_Auto_File"},
      {CU, "\\Software\\Classes\\bmp_Auto_File\\shell\\open\\command", "", kCommand},
      {CU, "\\Software\\Classes\\bmp_Auto_File\\DefaultIcon", "", kIcon},
  };
  EXPECT_EQ(std::vector<RegistryWrite>(writes.begin(), writes.begin() + 8), firstExtension);
  // The last four writes belong to the last extension, ".cur".
  const std::vector<RegistryWrite> lastWrites{
      {CR, "cur_Auto_File\\DefaultIcon", "", kIcon},
      {CU, "\\Software\\Classes\\.cur", "", "cur_Auto_File"},
      {CU, "\\Software\\Classes\\cur_Auto_File\\shell\\open\\command", "", kCommand},
      {CU, "\\Software\\Classes\\cur_Auto_File\\DefaultIcon", "", kIcon},
  };
  EXPECT_EQ(std::vector<RegistryWrite>(writes.end() - 4, writes.end()), lastWrites);

  // The extensions follow each other in the registered order, case as written.
  const QStringList order{"bmp", "jpg", "gif", "PNG", "tif", "emf", "ico", "wmf", "pcx", "jpeg", "tiff", "cur"};
  for (int i = 0; i < order.size(); ++i) {
    SCOPED_TRACE(order[i].toStdString());
    // Extension i starts at write i*8; for "PNG", i = 3, its SupportedTypes value is write 25 and
    // its extension key write 26.
    EXPECT_EQ(writes[size_t(i) * 8 + 1].valueName, "." + order[i]);
    EXPECT_EQ(writes[size_t(i) * 8 + 2].key, "." + order[i]);
    EXPECT_EQ(writes[size_t(i) * 8 + 2].data, order[i] + "_Auto_File");
  }
}

TEST(RegistryRecords, UpperCasePngKeepsItsCaseInKeyAndClass) {
  const std::vector<RegistryWrite> writes = defaultViewerWrites(kExe);
  // PNG is the fourth extension, so its writes are 24 to 31.
  const std::vector<RegistryWrite> png(writes.begin() + 24, writes.begin() + 32);
  EXPECT_EQ(png[2], (RegistryWrite{CR, ".PNG", "", "PNG_Auto_File"}));
  EXPECT_EQ(png[3].key, "PNG_Auto_File\\shell\\open\\command");
  EXPECT_EQ(png[5], (RegistryWrite{CU, "\\Software\\Classes\\.PNG", "", "PNG_Auto_File"}));
}

TEST(RegistryRecords, ContextMenuIsOneVerbForEveryFile) {
  const std::vector<RegistryWrite> expected{
      {CR, "*\\shell\\Vuemark", "", QStringLiteral("用图像浏览器打开")},
      {CR, "*\\shell\\Vuemark\\command", "", kCommand},
  };
  // One verb key under "*" holds the menu text, and its command subkey the usual command line.
  EXPECT_EQ(contextMenuWrites(kExe), expected);
}

}  // namespace
}  // namespace vm
