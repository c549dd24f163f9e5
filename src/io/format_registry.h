// The registry of file formats: one row per format, in the order the dialogs list them, with
// names, extensions and the codec functions. Lookups by code and by extension go through it;
// codecs outside the engine (the metafile import, outside formats) add their functions to it.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "io/codec.h"

namespace vm {

enum TPreviewParams { ppNone, ppTIFF, ppGIF, ppJPEG, ppPCX, ppBMP, ppPNG, ppTGA, ppJ2000, ppWEBP, ppAVIF, ppJXL };

struct TIEFileFormatInfo {
  int FileType = 0;
  std::string FullName;
  std::string Extensions;  // upper case, ";"-separated
  std::string SuitableExtension;
  bool InternalFormat = true;
  TPreviewParams DialogPage = ppNone;
  // The images of a file of several are the frames of one animation (else they are pages).
  bool AnimatedImages = false;
  TIEReadImageStream ReadFunction;  // empty: the format cannot be read here
  TIEWriteImageStream WriteFunction;  // empty: the format cannot be written here
  TIETryImageStream TryFunction;  // content probe of an outside format
  // The bitmap formats the writer takes as they are (the engine gives it an ie24RGB copy of
  // any other); empty: ie24RGB and ie1g.
  std::function<bool(TIEPixelFormat, bool toFile)> WritesPixelFormat;

  std::vector<std::string> extensionList() const;
};

class FormatRegistry {
 public:
  FormatRegistry();  // the built-in rows, with the engine's own codecs

  const std::vector<TIEFileFormatInfo>& rows() const { return rows_; }
  const TIEFileFormatInfo* byCode(int fileType) const;
  TIEFileFormatInfo* byCode(int fileType);
  // Case-insensitive, a leading "." ignored; every extension of every row in registry order.
  const TIEFileFormatInfo* byExtension(std::string_view extension) const;
  // The i-th extension of a code (lower case), empty when there is none.
  std::string extension(int fileType, size_t i) const;
  // Adds a row; an outside format has InternalFormat false and its three functions.
  void add(TIEFileFormatInfo info);

 private:
  std::vector<TIEFileFormatInfo> rows_;
};

FormatRegistry& IEFileFormats();

// Upper-case extension of a path without its dot ("" when it has none).
std::string upperExtension(const std::filesystem::path& path);

}  // namespace vm
