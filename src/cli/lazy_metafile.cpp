/*
 * Gives the registry's WMF and EMF rows a reader that, on the first metafile read, loads the
 * player module from beside the executable and forwards to the function its entry point returns.
 * player() holds the outcome in a function-local static, so the load happens at most once per
 * process, and a failure's reason is reused by every later read.
 */
#include "cli/lazy_metafile.h"

#include <dlfcn.h>

#include <filesystem>
#include <string>

#include "io/codecs/metafile/metafile_import.h"
#include "io/file_types.h"
#include "io/format_registry.h"

namespace vm::cli {
namespace {

constexpr const char* kModuleFile = "vuemark-metafile.so";
constexpr const char* kEntryPoint = "vuemark_metafile_reader";

struct MetafilePlayer {
  // The pointer has exactly readMetafile's type, so the module's function is called with the same
  // arguments the registry passes.
  decltype(&readMetafile) read = nullptr;
  std::string error;  // why `read` is missing
};

MetafilePlayer loadPlayer() {
  std::error_code ec;
  const auto executable = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {nullptr, "the program's own folder is unknown (" + ec.message() + ")"};
  const auto path = executable.parent_path() / kModuleFile;
  // RTLD_NOW makes unresolved symbols fail the load here. RTLD_LOCAL keeps the module's symbols
  // out of the global scope.
  void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) return {nullptr, ::dlerror()};
  auto entry = reinterpret_cast<decltype(&readMetafile) (*)()>(::dlsym(module, kEntryPoint));
  if (!entry) return {nullptr, ::dlerror()};
  return {entry(), {}};
}

// The module stays loaded for the life of the process: Qt cannot be unloaded safely.
const MetafilePlayer& player() {
  // Initialised on first use only, and a failed load is never retried.
  static const MetafilePlayer loaded = loadPlayer();
  return loaded;
}

void readThroughModule(TIEStream& stream, TIEBitmap& bitmap, TIOParams& params, TProgressRec& progress,
                       bool preview) {
  const auto& loaded = player();
  if (!loaded.read) return progress.fail("WMF and EMF import is not available: " + loaded.error);
  loaded.read(stream, bitmap, params, progress, preview);
}

}  // namespace

void installLazyMetafileImport() {
  for (int code : {ioWMF, ioEMF})
    if (auto* row = IEFileFormats().byCode(code)) row->ReadFunction = readThroughModule;
}

}  // namespace vm::cli
