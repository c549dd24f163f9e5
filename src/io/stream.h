// Streams the I/O engine reads and writes: files (buffered, on stdio) and memory. Reads may
// be short at the end of the data; codecs read through StreamReader, which turns a short read
// into a clean, sticky failure.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vm {

class TIEStream {
 public:
  virtual ~TIEStream() = default;
  // Reads up to n bytes; returns how many were read (fewer only at the end of the data).
  virtual size_t Read(void* buffer, size_t n) = 0;
  // Writes n bytes; returns how many were written (fewer only on failure).
  virtual size_t Write(const void* buffer, size_t n) = 0;
  virtual bool Seek(int64_t position) = 0;
  virtual int64_t Position() const = 0;
  virtual int64_t Size() const = 0;
  // The next byte, or -1 at the end.
  virtual int ReadByte();

  bool WriteAll(const void* buffer, size_t n) { return Write(buffer, n) == n; }
  bool WriteText(const std::string& text) { return WriteAll(text.data(), text.size()); }
  int64_t Remaining() const { return Size() - Position(); }
};

// A file opened for reading or for writing (created or truncated). Opening failures raise
// EIEException with "Cannot open file" / "Cannot create file" and the system's reason.
class TIEFileStream : public TIEStream {
 public:
  enum class Mode { Read, Create };
  TIEFileStream(const std::filesystem::path& path, Mode mode);
  // Writes to a new, empty file the caller opened for reading and writing; the stream owns
  // and closes the descriptor.
  explicit TIEFileStream(int descriptor);
  ~TIEFileStream() override;
  TIEFileStream(const TIEFileStream&) = delete;
  TIEFileStream& operator=(const TIEFileStream&) = delete;

  size_t Read(void* buffer, size_t n) override;
  size_t Write(const void* buffer, size_t n) override;
  bool Seek(int64_t position) override;
  int64_t Position() const override;
  int64_t Size() const override;
  int ReadByte() override;

  // Flushes the buffers and the file's data to the disk; false when any write failed.
  bool Flush();
  bool Close();
  int Descriptor() const { return file_ ? fileno(file_) : -1; }

 private:
  void useLargeBuffer();

  std::unique_ptr<char[]> buffer_;  // the FILE's buffer; the FILE is closed before it is freed
  std::FILE* file_ = nullptr;
  int64_t size_ = 0;
  int64_t pos_ = 0;
  bool writeFailed_ = false;
};

// A growable in-memory stream, or a read-only view of bytes owned by the caller.
class TIEMemoryStream : public TIEStream {
 public:
  TIEMemoryStream() = default;
  explicit TIEMemoryStream(std::vector<uint8_t> data) : owned_(std::move(data)) {}
  static TIEMemoryStream View(std::span<const uint8_t> bytes);

  size_t Read(void* buffer, size_t n) override;
  size_t Write(const void* buffer, size_t n) override;
  bool Seek(int64_t position) override;
  int64_t Position() const override { return int64_t(pos_); }
  int64_t Size() const override { return int64_t(view_ ? view_->size() : owned_.size()); }
  int ReadByte() override;

  // The bytes written so far (owned streams only).
  const std::vector<uint8_t>& Data() const { return owned_; }
  std::vector<uint8_t> TakeData() { return std::move(owned_); }

 private:
  const uint8_t* bytes() const { return view_ ? view_->data() : owned_.data(); }
  std::vector<uint8_t> owned_;
  std::optional<std::span<const uint8_t>> view_;
  size_t pos_ = 0;
};

}  // namespace vm
