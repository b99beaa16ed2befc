#pragma once
// The error classes shared by every layer. Each error carries the text an
// operator may be shown; the windows decide when to show it.

#include <stdexcept>
#include <string>

// Root of every error the program raises on purpose.
class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}
  std::string Message() const { return what(); }
};

// A text that should have held a number: "'%s' is not a valid integer value".
class EConvertError : public Exception {
 public:
  using Exception::Exception;
};

// An index outside a list: "List index out of bounds (%d)".
class EListError : public Exception {
 public:
  using Exception::Exception;
};

// A file that could not be created: "Cannot create file "%s". %s".
class EFCreateError : public Exception {
 public:
  using Exception::Exception;
};

// A failed operating-system call; the text is the system's message for the code.
class EOSError : public Exception {
 public:
  EOSError(int code, const std::string& message) : Exception(message), code_(code) {}
  int ErrorCode() const { return code_; }

 private:
  int code_;
};
