#include <cctype>

#include "io/codecs/pnm/pnm_format.h"

namespace vm {
namespace {

bool isTokenChar(int c) { return std::isalnum(static_cast<unsigned char>(c)) && c < 128; }

std::string trimmed(const std::string& s) {
  const char* blanks = " \t\v\f";
  auto first = s.find_first_not_of(blanks);
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

}  // namespace

// A comment runs from "#" to the end of the line; the line end is a separator and is consumed.
void PnmTokenizer::readComment() {
  std::string comment;
  int c;
  while ((c = readByte()) >= 0 && c != '\n' && c != '\r')
    if (comment.size() < kMaxCommentLength) comment.push_back(char(c));
  if (comments_ && comments_->size() < kMaxComments) comments_->push_back(trimmed(comment));
}

std::optional<std::string> PnmTokenizer::next() {
  int c = pending_ >= 0 ? pending_ : readByte();
  pending_ = -1;
  for (;;) {
    if (c < 0) return std::nullopt;
    if (c == '#') readComment();
    else if (isTokenChar(c)) break;
    c = readByte();
  }
  std::string token;
  constexpr size_t kLongestToken = 64;  // longer runs are kept short; they are never valid numbers
  do {
    if (token.size() < kLongestToken) token.push_back(char(c));
  } while ((c = readByte()) >= 0 && isTokenChar(c));
  // A comment may start right after a token; anything else is the token's one separator.
  if (c == '#') pending_ = c;
  ++tokens_;
  return token;
}

std::optional<int64_t> PnmTokenizer::nextNumber() {
  auto token = next();
  if (!token) return std::nullopt;
  int64_t value = 0;
  for (char ch : *token)
    if (ch < '0' || ch > '9') return -1;
  for (char ch : *token) {
    if (value > (INT64_MAX - 9) / 10) return INT64_MAX;
    value = value * 10 + (ch - '0');
  }
  return value;
}

PnmHeader readPnmHeader(TIEStream& stream, std::vector<std::string>* comments) {
  PnmHeader header;
  PnmTokenizer tokens(stream, comments);
  auto magic = tokens.next();
  if (!magic || magic->size() != 2 || (*magic)[0] != 'P' || (*magic)[1] < '1' || (*magic)[1] > '6') return header;
  header.kind = (*magic)[1] - '0';
  header.width = tokens.nextNumber().value_or(-1);
  header.height = tokens.nextNumber().value_or(-1);
  if (header.hasMaxValue()) header.maxValue = tokens.nextNumber().value_or(-1);
  return header;
}

bool PXMTryStream(TIEStream& Stream) {
  // A header with its comments fits in this many bytes; a probe of other data stops there.
  constexpr int64_t kProbeBytes = 1 << 20;
  PnmTokenizer tokens(Stream, nullptr, kProbeBytes);
  auto magic = tokens.next();
  if (!magic || magic->size() != 2 || (*magic)[0] != 'P' || (*magic)[1] < '1' || (*magic)[1] > '6') return false;
  auto width = tokens.nextNumber();
  auto height = tokens.nextNumber();
  return width && height && *width > 0 && *height > 0 && tokens.tokensRead() <= 500;
}

}  // namespace vm
