/*
 * Sets up a throwaway desktop session for tests and reads back what the code under test left in
 * it. The constructor saves a fixed list of environment variables and points HOME, the XDG
 * folders, PATH and a call log at the sandbox's own folders; the destructor puts each saved value
 * back, or unsets it. Fake tools and recorders are shell scripts that append their name and
 * arguments to that one log, and calls() splits the log back into calls. The free helpers read
 * key-file values, split Exec lines, snapshot folders and check the execute bit.
 */
#include "platform/desktop/desktop_sandbox.h"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace vm::test {

namespace {

// Every variable the constructor changes, so that the destructor can restore each one.
const char* const kVariables[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CURRENT_DESKTOP",
                                  "XDG_SESSION_DESKTOP", "DESKTOP_SESSION", "GSETTINGS_BACKEND", "PATH", "VM_FAKE_LOG"};

// Each call: the program's name, the count of arguments, the arguments, each ended by NUL.
const char* const kRecordCall = "printf '%s\\0' \"${0##*/}\" \"$#\" \"$@\" >> \"$VM_FAKE_LOG\"\n";

void writeScript(const std::filesystem::path& path, const std::string& body) {
  writeFile(path, "#!/bin/sh\n" + body);
  // owner_all replaces the mode, so only the owner can run the script.
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

}  // namespace

// The values are saved before anything is set; an empty currentDesktop unsets XDG_CURRENT_DESKTOP
// through set().
DesktopSandbox::DesktopSandbox(const std::string& currentDesktop) {
  for (const char* name : kVariables) {
    const char* value = std::getenv(name);
    saved_[name] = value ? std::optional<std::string>(value) : std::nullopt;
  }
  // PATH puts bin first, so fakes shadow real tools that are called by bare name, with
  // /usr/bin:/bin used when PATH was unset; tests reach real tools by full path.
  for (const auto& dir : {home(), config(), data(), bin()}) std::filesystem::create_directories(dir);
  set("HOME", home());
  set("XDG_CONFIG_HOME", config());
  set("XDG_DATA_HOME", data());
  set("XDG_CURRENT_DESKTOP", currentDesktop);
  set("XDG_SESSION_DESKTOP", "");
  set("DESKTOP_SESSION", "");
  set("GSETTINGS_BACKEND", "keyfile");
  set("PATH", bin().string() + ":" + saved_["PATH"].value_or("/usr/bin:/bin"));
  set("VM_FAKE_LOG", scratch_ / "calls.log");
}

DesktopSandbox::~DesktopSandbox() {
  for (const auto& [name, value] : saved_) {
    if (value)
      ::setenv(name.c_str(), value->c_str(), 1);
    else
      ::unsetenv(name.c_str());
  }
}

// An empty value unsets the variable instead of leaving it defined but empty.
void DesktopSandbox::set(const char* name, const std::string& value) {
  if (value.empty())
    ::unsetenv(name);
  else
    ::setenv(name, value.c_str(), 1);
}

// The canned output sits next to the script as name.out; the script logs its call, then prints
// $0.out, the path it was started by.
void DesktopSandbox::addFakeTool(const std::string& name, const std::string& output) {
  writeFile(bin() / (name + ".out"), output);
  writeScript(bin() / name, std::string(kRecordCall) + "cat \"$0.out\"\n");
}

void DesktopSandbox::writeRecorder(const std::filesystem::path& path) const {
  std::filesystem::create_directories(path.parent_path());
  writeScript(path, kRecordCall);
}

// Each record is a name, a count and that many arguments. A missing log gives no calls, a record
// cut short throws, and a count that is not a number throws from stoul.
std::vector<std::vector<std::string>> DesktopSandbox::calls() const {
  std::ifstream in(scratch_ / "calls.log", std::ios::binary);
  std::vector<std::string> fields;
  for (std::string field; std::getline(in, field, '\0');) fields.push_back(field);
  std::vector<std::vector<std::string>> calls;
  for (size_t i = 0; i + 1 < fields.size();) {
    const size_t count = std::stoul(fields[i + 1]);
    if (i + 2 + count > fields.size()) throw std::runtime_error("truncated call log");
    std::vector<std::string> call{fields[i]};
    call.insert(call.end(), fields.begin() + long(i + 2), fields.begin() + long(i + 2 + count));
    calls.push_back(call);
    i += 2 + count;
  }
  return calls;
}

// Entries are keyed by full path and only regular files are read; is_regular_file follows
// symlinks, so a link to a file counts.
std::map<std::string, std::vector<uint8_t>> snapshot(const std::filesystem::path& folder) {
  std::map<std::string, std::vector<uint8_t>> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) files[entry.path().string()] = readFile(entry.path());
  return files;
}

// Returns the first match in the group, or an empty string, so a missing key and an empty value
// look the same. A header is taken as the text between its first and last character, and a
// localized key such as Name[de] never matches "Name=".
std::string desktopValue(const std::filesystem::path& file, const std::string& group, const std::string& key) {
  std::ifstream in(file);
  std::string current;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with('[')) current = line.substr(1, line.size() - 2);
    if (current != group || !line.starts_with(key + "=")) continue;
    std::string value;
    for (size_t i = key.size() + 1; i < line.size(); ++i) {
      if (line[i] != '\\' || i + 1 == line.size()) {
        value += line[i];
        continue;
      }
      const char c = line[++i];
      value += c == 's' ? ' ' : c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
    }
    return value;
  }
  return {};
}

// Only a blank separates arguments, and repeated blanks add nothing; a quoted "" gives an empty
// argument because inWord is set. For example, "/a b/vuemark" %F gives /a b/vuemark and %F.
std::vector<std::string> execArguments(const std::string& exec) {
  // Inside double quotes ", `, $ and \ need a backslash; unquoted arguments hold no reserved
  // character at all. Anything else is refused, as a strict launcher would.
  const std::string escapable = "\"`$\\", reserved = " \t\n\"'\\><~|&;$*?#()`";
  std::vector<std::string> arguments;
  std::string current;
  bool inWord = false, quoted = false;
  for (size_t i = 0; i < exec.size(); ++i) {
    const char c = exec[i];
    const char next = i + 1 < exec.size() ? exec[i + 1] : '\0';
    if (quoted) {
      if (c == '"') {
        quoted = false;
      } else if (c == '\\') {
        // At the end of the string next is NUL, which is not in escapable, so a trailing backslash
        // throws.
        if (escapable.find(next) == std::string::npos) throw std::runtime_error("stray backslash in Exec");
        current += exec[++i];
      } else if (c == '`' || c == '$') {
        throw std::runtime_error("unescaped reserved character in Exec");
      } else if (c == '%') {
        if (next != '%') throw std::runtime_error("field code inside quotes in Exec");
        current += exec[++i];
      } else {
        current += c;
      }
    } else if (c == ' ') {
      if (inWord) arguments.push_back(current);
      current.clear();
      inWord = false;
    } else if (c == '"') {
      inWord = quoted = true;
    } else if (reserved.find(c) != std::string::npos) {
      throw std::runtime_error("reserved character outside quotes in Exec");
    } else {
      inWord = true;
      current += c;
    }
  }
  if (quoted) throw std::runtime_error("unterminated quote in Exec");
  if (inWord) arguments.push_back(current);
  return arguments;
}

// access checks the execute permission for the test process itself, not for the owner bits alone.
bool isExecutable(const std::filesystem::path& file) { return ::access(file.c_str(), X_OK) == 0; }

}  // namespace vm::test
