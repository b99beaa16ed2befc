#pragma once
// Errors of the Firebird database layer. Errors that the client library
// reports carry its SQL code and its own error code (the first code of the
// status vector); the message is the library's text for the whole status.

#include <cstdint>
#include <string>

#include "platform/Exception.h"

// Root of the database layer's errors.
class EIBError : public Exception {
 public:
  EIBError(const std::string& message, int32_t sqlCode = 0, int64_t ibErrorCode = 0)
      : Exception(message), sqlCode_(sqlCode), ibErrorCode_(ibErrorCode) {}
  int32_t SQLCode() const { return sqlCode_; }
  int64_t IBErrorCode() const { return ibErrorCode_; }

 private:
  int32_t sqlCode_;
  int64_t ibErrorCode_;
};

// An error reported by the client library or the server.
class EIBDatabaseError : public EIBError {
 public:
  using EIBError::EIBError;
};

// An error reported by the client library with SQL code -551 (no permission
// for the operation, which is how a role problem shows itself).
class EIBRoleError : public EIBError {
 public:
  using EIBError::EIBError;
};

// An error found by this layer before the library was asked: a missing client
// library, a connection without a database name, a statement without a
// connection, an unknown parameter name.
class EIBClientError : public EIBError {
 public:
  explicit EIBClientError(const std::string& message) : EIBError(message) {}
};
