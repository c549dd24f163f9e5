/*
 * Installs readers for WMF, EMF and SVG that, on the first read of their kind, load a shared
 * module from the executable's folder and forward to the reader its entry point returns. Each
 * DrawingModule gets its own readThroughModule instantiation and so its own function-local static.
 * WMF and EMF therefore share one load, and SVG has another. A failed load is remembered, so every
 * later read of that kind fails with the same reason.
 */
#include "cli/lazy_drawings.h"

#include <dlfcn.h>

#include <filesystem>
#include <string>

#include "io/codec.h"
#include "io/file_types.h"
#include "io/format_registry.h"

namespace vm::cli {
namespace {

using ReadFunction = void (*)(TIEStream&, TIEBitmap&, TIOParams&, TProgressRec&, bool);

// A module and the function that gives its reader.
struct DrawingModule {
  const char* file;
  const char* entryPoint;
  const char* formats;  // for messages
};
constexpr DrawingModule kMetafiles{"vuemark-metafile.so", "vuemark_metafile_reader", "WMF and EMF"};
constexpr DrawingModule kSvg{"vuemark-svg.so", "vuemark_svg_reader", "SVG"};

struct LoadedReader {
  ReadFunction read = nullptr;
  std::string error;  // why `read` is missing
};

LoadedReader load(const DrawingModule& module) {
  std::error_code ec;
  // The module is looked for beside the executable, found through /proc/self/exe, not in the
  // current directory.
  const auto executable = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {nullptr, "the program's own folder is unknown (" + ec.message() + ")"};
  const auto path = executable.parent_path() / module.file;
  // RTLD_NOW resolves every symbol at load time, so an unresolved one fails here with a message
  // rather than during a read. RTLD_LOCAL keeps the module's own symbols out of the global scope.
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) return {nullptr, ::dlerror()};
  auto entry = reinterpret_cast<ReadFunction (*)()>(::dlsym(handle, module.entryPoint));
  if (!entry) return {nullptr, ::dlerror()};
  // The entry point is called once, and the reader it returns is what every later read uses.
  return {entry(), {}};
}

// Each module stays loaded for the life of the process: Qt cannot be unloaded safely.
template <const DrawingModule& Module>
void readThroughModule(TIEStream& stream, TIEBitmap& bitmap, TIOParams& params, TProgressRec& progress, bool preview) {
  // Initialised on the first call only, and never retried, even when loading failed.
  static const LoadedReader loaded = load(Module);
  if (!loaded.read) return progress.fail(std::string(Module.formats) + " import is not available: " + loaded.error);
  loaded.read(stream, bitmap, params, progress, preview);
}

}  // namespace

void installLazyDrawingReaders() {
  for (int code : {ioWMF, ioEMF})
    if (auto* row = IEFileFormats().byCode(code)) row->ReadFunction = readThroughModule<kMetafiles>;
  if (auto* row = IEFileFormats().byCode(ioSVG)) row->ReadFunction = readThroughModule<kSvg>;
}

}  // namespace vm::cli
