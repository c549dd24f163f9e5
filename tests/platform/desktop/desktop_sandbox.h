// A desktop of the test's own: HOME, XDG_CONFIG_HOME and XDG_DATA_HOME in a scratch folder,
// a GSettings key file instead of the settings service, and a folder first on PATH for fake
// tools that record how they were called. The variables are restored afterwards.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace vm::test {

class DesktopSandbox {
 public:
  explicit DesktopSandbox(const std::string& currentDesktop);
  ~DesktopSandbox();

  std::filesystem::path home() const { return scratch_ / "home"; }
  std::filesystem::path config() const { return scratch_ / "config"; }
  std::filesystem::path data() const { return scratch_ / "data"; }
  std::filesystem::path bin() const { return scratch_ / "bin"; }
  std::filesystem::path file(const std::string& name) const { return scratch_ / name; }

  // A program on PATH that appends its name and arguments to the call log and prints output.
  void addFakeTool(const std::string& name, const std::string& output = {});
  // The fake tools' calls in order: the program's name, then its arguments.
  std::vector<std::vector<std::string>> calls() const;
  // Writes a recording program at path (any characters); it logs like a fake tool.
  void writeRecorder(const std::filesystem::path& path) const;

 private:
  void set(const char* name, const std::string& value);

  ScratchDir scratch_;
  std::map<std::string, std::optional<std::string>> saved_;
};

// Every file under folder with its bytes.
std::map<std::string, std::vector<uint8_t>> snapshot(const std::filesystem::path& folder);

// The value of key in group of a desktop-entry file, unescaped; empty when missing.
std::string desktopValue(const std::filesystem::path& file, const std::string& group, const std::string& key);
// The arguments of an Exec value, unquoted by the desktop-entry rules (field codes as written).
std::vector<std::string> execArguments(const std::string& exec);

bool isExecutable(const std::filesystem::path& file);

}  // namespace vm::test
