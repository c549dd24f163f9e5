// A bitmap made from a file: the I/O engine loads it into the new bitmap.
#include "image/exception.h"
#include "io/image_io.h"

namespace vm {

TIEBitmap::TIEBitmap(const std::filesystem::path& FileName, TIOParams* IOParams) : TIEBitmap() {
  TImageIO io(this);
  if (IOParams) io.Params() = *IOParams;
  const bool loaded = io.LoadFromFileAuto(FileName);
  if (IOParams) *IOParams = io.Params();
  if (!loaded) throw EIEException("Cannot read \"" + FileName.string() + "\": " + io.LastError());
  Params() = io.Params();
  Params().AttachedTo = this;
}

}  // namespace vm
