// Every input that ever crashed or hung a reader (tests/data/regress/, named after what it
// broke, with the extension of the format whose reader it broke) loads without a crash, a hang
// or a sanitizer report: once through content detection, once through the extension's reader.
// Whether it loads or is refused does not matter.
#include <gtest/gtest.h>

#include <filesystem>

#include "image/exception.h"
#include "io/format_registry.h"
#include "io/image_io.h"
#include "support/test_support.h"

namespace vm::test {
namespace {

void loadIgnoringDefinedErrors(const std::function<void()>& load) {
  try {
    load();
  } catch (const EIEException&) {
    // A defined engine error is a clean outcome too.
  }
}

TEST(Regress, EveryRecordedInputLoadsOrFailsCleanly) {
  const auto folder = sourceDir() / "tests" / "data" / "regress";
  ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const auto& path = entry.path();
    if (!entry.is_regular_file() || path.filename() == "README.md") continue;
    SCOPED_TRACE(path.filename().string());
    TIEBitmap bitmap;
    TImageIO io(&bitmap);
    loadIgnoringDefinedErrors([&] { io.LoadFromFileAuto(path); });
    if (const auto* row = IEFileFormats().byExtension(upperExtension(path)))
      loadIgnoringDefinedErrors([&] { io.LoadFromFileFormat(path, row->FileType); });
  }
}

}  // namespace
}  // namespace vm::test
