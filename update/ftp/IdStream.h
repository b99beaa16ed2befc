#pragma once
// Destinations for the data a transfer receives: a file or memory. A stream
// has a position where the next write lands and can be cut at a length.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

class TIdStream {
 public:
  virtual ~TIdStream() = default;
  // Writes every byte at the current position and advances it; throws on failure.
  virtual void Write(const char* data, size_t length) = 0;
  virtual int64_t Position() const = 0;
  virtual int64_t Size() const = 0;
  // Cuts (or extends) the stream to `size` bytes.
  virtual void SetSize(int64_t size) = 0;
};

// The bytes in memory, kept exactly as written.
class TIdMemoryStream : public TIdStream {
 public:
  void Write(const char* data, size_t length) override;
  int64_t Position() const override { return static_cast<int64_t>(position_); }
  int64_t Size() const override { return static_cast<int64_t>(data_.size()); }
  void SetSize(int64_t size) override;
  const std::string& Data() const { return data_; }

 private:
  std::string data_;
  size_t position_ = 0;
};

// Memory that takes at most `limit` bytes, for what is held whole in memory
// (a listing, the release's signature files): a peer that never ends its
// data must not fill the memory. A write past the limit raises EIdException
// "<what> is larger than <limit> bytes." and writes nothing.
class TIdBoundedMemoryStream : public TIdMemoryStream {
 public:
  TIdBoundedMemoryStream(size_t limit, std::string what) : limit_(limit), what_(std::move(what)) {}
  void Write(const char* data, size_t length) override;

 private:
  size_t limit_;
  std::string what_;
};

// A file opened for writing, closed by the destructor. A symbolic link at the
// path is not followed. Failures to open raise EFCreateError "Cannot create
// file "%s". %s"; failures to write EOSError.
class TIdFileStream : public TIdStream {
 public:
  enum class Mode {
    Create,  // create the file, emptying an existing one
    Append,  // open an existing file and write at its end
  };
  TIdFileStream(const std::string& path, Mode mode);
  ~TIdFileStream() override;
  TIdFileStream(const TIdFileStream&) = delete;
  TIdFileStream& operator=(const TIdFileStream&) = delete;

  void Write(const char* data, size_t length) override;
  int64_t Position() const override { return position_; }
  int64_t Size() const override;
  void SetSize(int64_t size) override;

 private:
  int fd_ = -1;
  int64_t position_ = 0;
};
