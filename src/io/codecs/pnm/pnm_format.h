// Portable anymaps (PBM, PGM, PPM; text and binary): the header shared by the reader, the
// writer and the format probe.
//
// A header is the magic "P1".."P6", the width, the height and (not for P1 and P4) the maximum
// sample value, as tokens: runs of 0-9, a-z, A-Z separated by any other character, with "#"
// comments to the end of the line. Binary data starts right after the one separator that ends
// the last header token.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "io/codec.h"

namespace vm {

class PnmTokenizer {
 public:
  // comments: where "#" comments go (trimmed), or nullptr to drop them. At most
  // kMaxComments comments of kMaxCommentLength bytes are kept; the rest is skipped.
  // byteLimit: the stream ends for the tokenizer after that many bytes (probes stay short).
  PnmTokenizer(TIEStream& stream, std::vector<std::string>* comments, int64_t byteLimit = INT64_MAX)
      : stream_(stream), comments_(comments), bytesLeft_(byteLimit) {}
  // The next token, or nothing at the end of the stream.
  std::optional<std::string> next();
  // The next token as a non-negative decimal number: -1 when it is not one, INT64_MAX when
  // it has too many digits; nothing at the end of the stream.
  std::optional<int64_t> nextNumber();
  int tokensRead() const { return tokens_; }

  static constexpr size_t kMaxComments = 1000;
  static constexpr size_t kMaxCommentLength = 4096;

 private:
  int readByte() { return bytesLeft_-- > 0 ? stream_.ReadByte() : -1; }
  void readComment();

  TIEStream& stream_;
  std::vector<std::string>* comments_;
  int64_t bytesLeft_;
  int tokens_ = 0;
  int pending_ = -1;  // a "#" that ended the last token
};

struct PnmHeader {
  int kind = 0;  // 1..6 for P1..P6
  int64_t width = -1;
  int64_t height = -1;
  int64_t maxValue = -1;  // only for P2, P3, P5, P6

  bool hasMaxValue() const { return kind != 1 && kind != 4; }
  bool bilevel() const { return kind == 1 || kind == 4; }
  bool colour() const { return kind == 3 || kind == 6; }
  bool binary() const { return kind >= 4; }
};

// Reads a header; fields that are missing stay -1 (kind 0 for an unknown magic).
PnmHeader readPnmHeader(TIEStream& stream, std::vector<std::string>* comments);

void PXMReadStream(TIEStream& Stream, TIEBitmap& Bitmap, TIOParams& IOParams, TProgressRec& Progress, bool Preview);
void PXMWriteStream(TIEStream& Stream, const TIEBitmap& Bitmap, TIOParams& IOParams, TProgressRec& Progress);
// Whether the stream starts with a header of a positive size within its first 500 tokens.
bool PXMTryStream(TIEStream& Stream);
// The pixel formats the writer takes as they are; the engine converts others to ie24RGB.
// A file may carry 16-bit colour from ie48RGB; a stream gets 8-bit colour only.
bool PXMWritesPixelFormat(TIEPixelFormat format, bool toFile);

}  // namespace vm
