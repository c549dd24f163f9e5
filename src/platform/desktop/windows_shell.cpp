// The shell integration on Windows: the Active Desktop wallpaper and the registry records,
// followed by the shell's notification that file associations changed. COM is initialised
// for the UI thread by the application.
#include <windows.h>
#include <wininet.h>  // before shlobj.h, for IActiveDesktop
#include <shlobj.h>

#include <QDir>
#include <stdexcept>

#include "platform/desktop/registry_records.h"
#include "platform/desktop/shell_integration.h"

namespace vm {

namespace {

[[noreturn]] void fail(DWORD code) {
  wchar_t* text = nullptr;
  FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                 code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  const QString message = text ? QString::fromWCharArray(text).trimmed() : QString::number(code);
  LocalFree(text);
  throw std::runtime_error(message.toStdString());
}

// A failed COM call is raised with the system's text, not reported as success.
void check(HRESULT result) {
  if (FAILED(result)) fail(DWORD(result));
}

void write(const RegistryWrite& w) {
  const HKEY root = w.root == RegistryRoot::ClassesRoot ? HKEY_CLASSES_ROOT : HKEY_CURRENT_USER;
  // A leading backslash names the key from the root, as the registry object reads it.
  const std::wstring key = (w.key.startsWith('\\') ? w.key.mid(1) : w.key).toStdWString();
  HKEY handle = nullptr;
  LSTATUS status = RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &handle, nullptr);
  if (status != ERROR_SUCCESS) fail(status);
  const std::wstring name = w.valueName.toStdWString();
  const std::wstring data = w.data.toStdWString();
  status = RegSetValueExW(handle, w.valueName.isEmpty() ? nullptr : name.c_str(), 0, REG_SZ,
                          reinterpret_cast<const BYTE*>(data.c_str()), DWORD((data.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(handle);
  if (status != ERROR_SUCCESS) fail(status);
}

// Keys written before a refused write stay written, so the shell hears of them either way.
void writeAll(const std::vector<RegistryWrite>& writes) {
  const auto notify = [] { SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr); };
  try {
    for (const RegistryWrite& w : writes) write(w);
  } catch (...) {
    notify();
    throw;
  }
  notify();
}

class WindowsShellIntegration : public ShellIntegration {
 public:
  explicit WindowsShellIntegration(QString executable) : executable_(std::move(executable)) {}

  void setWallpaper(const QString& imageFile, TWallpaperStyle style) override {
    IActiveDesktop* desktop = nullptr;
    check(CoCreateInstance(CLSID_ActiveDesktop, nullptr, CLSCTX_INPROC_SERVER, IID_IActiveDesktop,
                           reinterpret_cast<void**>(&desktop)));
    WALLPAPEROPT options{sizeof(WALLPAPEROPT), DWORD(style)};
    const std::wstring path = imageFile.toStdWString();
    HRESULT result = desktop->SetWallpaperOptions(&options, 0);
    if (SUCCEEDED(result)) result = desktop->SetWallpaper(path.c_str(), 0);
    if (SUCCEEDED(result)) result = desktop->ApplyChanges(AD_APPLY_ALL);
    desktop->Release();
    check(result);
  }

  void registerDefaultViewer() override { writeAll(defaultViewerWrites(executable_)); }
  void registerContextMenu() override { writeAll(contextMenuWrites(executable_)); }

 private:
  QString executable_;
};

}  // namespace

std::unique_ptr<ShellIntegration> makeShellIntegration(const QString& executable, const QByteArray&) {
  return std::make_unique<WindowsShellIntegration>(QDir::toNativeSeparators(executable));
}

}  // namespace vm
