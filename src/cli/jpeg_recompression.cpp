/*
 * Decides whether a convert can be a lossless JPEG to JPEG XL transcode, and performs it. The
 * output name must select the JPEG XL writer, and the input's content must be detected as JPEG.
 * The whole input is then read into memory and handed to the transcoder, which writes through a
 * SafeFileWriter whose Commit decides whether the output is kept.
 */
#include "cli/jpeg_recompression.h"

#include <cstdio>
#include <exception>

#include "io/codecs/common/embedded_metadata.h"
#include "io/codecs/jxl/jxl_format.h"
#include "io/file_types.h"
#include "io/format_detect.h"
#include "io/safe_file_writer.h"

namespace vm::cli {

Recompression recompressJPEG(const std::string& input, const std::string& output) {
  const TIEFileFormatInfo* writer = writerForName(output);
  if (!writer || writer->FileType != ioJXL || FormatOfFile(input, FormatOfFileMode::Fallback) != ioJPEG)
    return Recompression::NotApplicable;
  try {
    // The transcoder reports through these two. A set `aborting` means it declined this JPEG, so
    // the caller decodes and encodes instead.
    bool aborting = false;
    std::string why;
    TProgressRec progress;
    progress.Aborting = &aborting;
    progress.ErrorText = &why;
    TIEFileStream in(input, TIEFileStream::Mode::Read);
    const auto jpeg = readWholeStream(in, progress);
    if (!jpeg) return Recompression::NotApplicable;
    TIOParams params;
    SafeFileWriter file(output);
    JXLTranscodeJPEG(*jpeg, file.Stream(), params, progress);
    if (aborting) return Recompression::NotApplicable;  // decoded and encoded instead
    if (file.Commit()) return Recompression::Done;
    std::fprintf(stderr, "vuemark-cli: %s: cannot write the file\n", output.c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vuemark-cli: %s\n", e.what());
  }
  // This is reached after a failed commit or any exception.
  return Recompression::WriteFailed;
}

}  // namespace vm::cli
