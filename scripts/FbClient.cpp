/*
 * Loads the Firebird client library on first use through a process-wide ClientLibrary, resolves
 * its entry points into an Api of typed function pointers, and hands that Api out through
 * Client(). The other functions sit between callers and the library: BuildDpb and BuildTpb turn
 * "name=value" lines into the byte blocks that the attach and start calls take, Check and
 * StatusMessage turn a filled status vector into an exception carrying the library's text, and
 * VaryingText and InfoInteger decode column and information buffers. At exit, each loaded library
 * that has fb_shutdown gets one call to it.
 */
#include "scripts/FbClient.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

#include "platform/DynamicLibrary.h"
#include "platform/Text.h"
#include "scripts/IBError.h"

namespace fb {
namespace {

#ifdef _WIN32
constexpr const char* kDefaultLibrary = "gds32.dll";
#else
constexpr const char* kDefaultLibrary = "libfbclient.so.2";
#endif

template <typename F>
void Resolve(void* lib, const std::string& file, const char* symbol, F& target, bool required = true) {
  // A missing required symbol throws, naming both the file and the symbol; a missing optional one
  // leaves the target null for callers to test.
  void* p = platform::LookUpSymbol(lib, symbol);
  if (!p && required)
    throw EIBClientError("The Firebird client library \"" + file + "\" has no entry point " + symbol);
  target = reinterpret_cast<F>(p);
}

std::unique_ptr<Api> Load(const std::string& file) {
  void* lib = platform::OpenLibrary(file);
  if (!lib)
    throw EIBClientError("Unable to load the Firebird client library \"" + file +
                         "\": " + platform::LibraryLoadError());
  auto api = std::make_unique<Api>();
  Resolve(lib, file, "isc_attach_database", api->attach_database);
  Resolve(lib, file, "isc_detach_database", api->detach_database);
  Resolve(lib, file, "isc_drop_database", api->drop_database);
  Resolve(lib, file, "isc_start_multiple", api->start_multiple);
  Resolve(lib, file, "isc_commit_transaction", api->commit_transaction);
  Resolve(lib, file, "isc_rollback_transaction", api->rollback_transaction);
  Resolve(lib, file, "isc_commit_retaining", api->commit_retaining);
  Resolve(lib, file, "isc_rollback_retaining", api->rollback_retaining);
  Resolve(lib, file, "isc_dsql_allocate_statement", api->dsql_allocate_statement);
  Resolve(lib, file, "isc_dsql_prepare", api->dsql_prepare);
  Resolve(lib, file, "isc_dsql_describe", api->dsql_describe);
  Resolve(lib, file, "isc_dsql_describe_bind", api->dsql_describe_bind);
  Resolve(lib, file, "isc_dsql_execute", api->dsql_execute);
  Resolve(lib, file, "isc_dsql_execute2", api->dsql_execute2);
  Resolve(lib, file, "isc_dsql_fetch", api->dsql_fetch);
  Resolve(lib, file, "isc_dsql_free_statement", api->dsql_free_statement);
  Resolve(lib, file, "isc_dsql_sql_info", api->dsql_sql_info);
  Resolve(lib, file, "isc_dsql_execute_immediate", api->dsql_execute_immediate);
  Resolve(lib, file, "isc_open_blob2", api->open_blob2);
  Resolve(lib, file, "isc_create_blob2", api->create_blob2);
  Resolve(lib, file, "isc_get_segment", api->get_segment);
  Resolve(lib, file, "isc_put_segment", api->put_segment);
  Resolve(lib, file, "isc_close_blob", api->close_blob);
  Resolve(lib, file, "isc_cancel_blob", api->cancel_blob);
  Resolve(lib, file, "isc_sqlcode", api->sqlcode);
  Resolve(lib, file, "isc_vax_integer", api->vax_integer);
  Resolve(lib, file, "fb_shutdown", api->shutdown, false);
  Resolve(lib, file, "fb_interpret", api->interpret, false);
  Resolve(lib, file, "isc_interprete", api->interprete, false);
  // StatusMessage calls one of the two message functions without testing for null, so a library
  // lacking both is refused at load time.
  if (!api->interpret && !api->interprete)
    throw EIBClientError("The Firebird client library \"" + file + "\" has no entry point fb_interpret");
  return api;
}

// Layout: code byte, one length byte, then the bytes; the single length byte is why 255 is the
// limit. "abc" becomes code, 3, 'a', 'b', 'c'.
void AddString(std::string& block, char code, const std::string& name, const std::string& value) {
  if (value.size() > 255)
    throw EIBClientError("The value of the parameter " + name + " is longer than 255 characters");
  block += code;
  block += static_cast<char>(value.size());
  block += value;
}

// Layout: code byte, length 4, then the value low byte first. "75" becomes code, 4, 75, 0, 0, 0;
// "-1" becomes code, 4, FF, FF, FF, FF through the uint32_t cast. A non-integer value throws.
void AddInteger(std::string& block, char code, const std::string& name, const std::string& value) {
  auto n = text::TryStrToInt(value);
  if (!n) throw EIBClientError("The parameter " + name + " needs an integer value, not '" + value + "'");
  const uint32_t v = static_cast<uint32_t>(*n);
  block += code;
  block += '\4';
  for (int i = 0; i < 4; ++i) block += static_cast<char>((v >> (8 * i)) & 0xFF);  // little-endian
}

struct NameValue {
  std::string name, value;
};

// The name trimmed and lower-cased, as the parameter tables hold it
// (text::SplitNameValue); a line without '=' is a switch with no value.
NameValue SplitLine(const std::string& line) {
  const text::NameValue param = text::SplitNameValue(line);
  // Only the name is normalised; the value is kept exactly as SplitNameValue returns it.
  return {text::LowerCase(text::Trim(param.name)), std::string(param.value)};
}

// Declared ahead so that Library's exit hook can name it.
void ShutDownAtExit();

// Loaded files are never unloaded: the library keeps threads and handles of
// its own for the life of the process.
platform::ClientLibrary<Api>& Library() {
  // Registered after each new library's own exit handlers, so it runs before them.
  static platform::ClientLibrary<Api> library(kDefaultLibrary, Load, [] { std::atexit(ShutDownAtExit); });
  return library;
}

// At exit, the loaded libraries stop their threads (an embedded engine closes
// its databases) before the process tears down what those threads use.
void ShutDownAtExit() {
  Library().ForEachLoaded([](const Api& api) {
    // ShutDownAtExit is registered once per newly loaded library, yet each run visits every loaded
    // library; the shutDown flag limits each library to one fb_shutdown call.
    if (api.shutdown && !api.shutDown) {
      api.shutDown = true;
      api.shutdown(0, fb_shutrsn_app_stopped);
    }
  });
}

}  // namespace

void SetClientLibraryName(const std::string& name) { Library().SetFileName(name); }

std::string ClientLibraryName() { return Library().FileName(); }

const Api& Client() { return Library().Get(); }

// Each call writes one message into the buffer and advances the cursor over the status vector; the
// loop ends when the call returns zero or less.
std::string StatusMessage(const Api& api, const ISC_STATUS* status) {
  std::string message;
  char buffer[1024];
  const ISC_STATUS* cursor = status;
  for (;;) {
    ISC_LONG n;
    if (api.interpret) {
      n = api.interpret(buffer, sizeof buffer, &cursor);
    } else {
      // The old form takes a non-const vector it only advances.
      auto* vector = const_cast<ISC_STATUS*>(cursor);
      n = api.interprete(buffer, &vector);
      cursor = vector;
    }
    if (n <= 0) break;
    if (!message.empty()) message += "\r\n";
    message += buffer;
  }
  // Only the final period of the joined text is dropped: "a.\r\nb." becomes "a.\r\nb".
  if (!message.empty() && message.back() == '.') message.pop_back();
  return message;
}

const char* CText(const std::string& text, const char* what) {
  if (text.find('\0') != std::string::npos)
    throw EIBClientError(std::string(what) + " holds a NUL character");
  // The pointer stays valid only while `text` lives unmodified.
  return text.c_str();
}

void Check(const Api& api, const ISC_STATUS* status) {
  if (!Failed(status)) {
    return;
  }
  // The SQL code and the message are both read from the status before throwing; status[1] is
  // passed on as the first error code of the vector.
  const int32_t sqlCode = api.sqlcode(status);
  const std::string message = StatusMessage(api, status);
  if (sqlCode == -551) throw EIBRoleError(message, sqlCode, status[1]);
  throw EIBDatabaseError(message, sqlCode, status[1]);
}

std::string BuildDpb(const std::vector<std::string>& lines) {
  struct Entry {
    const char* name;
    char code;
    bool integer;
  };
  static const Entry kEntries[] = {
      {"user_name", isc_dpb_user_name, false},         {"password", isc_dpb_password, false},
      {"sql_role_name", isc_dpb_sql_role_name, false}, {"user_role", isc_dpb_sql_role_name, false},
      {"lc_ctype", isc_dpb_lc_ctype, false},           {"lc_messages", isc_dpb_lc_messages, false},
      {"num_buffers", isc_dpb_num_buffers, true},      {"connect_timeout", isc_dpb_connect_timeout, true},
      {"sql_dialect", isc_dpb_sql_dialect, true},      {"force_write", isc_dpb_force_write, true},
  };
  // Every block starts with the version byte, so an empty or all-blank list still yields one byte.
  std::string block(1, static_cast<char>(isc_dpb_version1));
  for (const auto& line : lines) {
    if (text::Trim(line).empty()) continue;
    // The table holds unique names, so at most one entry matches; user_role and sql_role_name give
    // the same code. "num_buffers=75" adds code, 4, 75, 0, 0, 0.
    const auto [name, value] = SplitLine(line);
    const Entry* entry = nullptr;
    for (const auto& e : kEntries)
      if (name == e.name) entry = &e;
    if (!entry) throw EIBClientError("Unknown database parameter \"" + name + "\"");
    if (entry->integer)
      AddInteger(block, entry->code, name, value);
    else
      AddString(block, entry->code, name, value);
  }
  // The attach call takes the block's length as a signed 16-bit number.
  constexpr size_t kMaxBlock = std::numeric_limits<int16_t>::max();
  if (block.size() > kMaxBlock) {
    throw EIBClientError("The database parameters take " + std::to_string(block.size()) + " bytes; at most " +
                         std::to_string(kMaxBlock) + " can be passed");
  }
  return block;
}

std::string VaryingText(const char* data, size_t capacity) {
  uint16_t length;
  // The length is copied rather than read through a cast, because the buffer need not be aligned
  // for uint16_t. A length of 3 yields the 3 bytes after the 2-byte prefix.
  std::memcpy(&length, data, sizeof length);
  if (length > capacity) {
    throw EIBClientError("A VARCHAR value of " + std::to_string(length) +
                         " bytes does not fit its buffer of " + std::to_string(capacity) + " bytes");
  }
  return std::string(data + sizeof length, length);
}

std::optional<int64_t> InfoInteger(std::string_view info, char item) {
  // A different item gives nullopt before any size check, while the right item in a buffer under 3
  // bytes throws.
  if (info.empty() || info[0] != item) return std::nullopt;
  auto byte = [&info](size_t at) { return static_cast<uint64_t>(static_cast<unsigned char>(info[at])); };
  if (info.size() < 3) throw EIBClientError("The database's information is cut short");
  const size_t length = static_cast<size_t>(byte(1) | byte(2) << 8);
  if (length > 4 || 3 + length > info.size()) {
    throw EIBClientError("The database's information gives a value of " + std::to_string(length) +
                         " bytes where at most " + std::to_string(std::min<size_t>(4, info.size() - 3)) +
                         " can be read");
  }
  uint64_t value = 0;
  // Bytes item, 0x02, 0x00, 0x10, 0x27 give length 2 and value 0x2710, i.e. 10000. The value is
  // not sign-extended: four FF bytes read as 4294967295.
  for (size_t i = 0; i < length; ++i) value |= byte(3 + i) << (8 * i);
  return static_cast<int64_t>(value);
}

std::string BuildTpb(const std::vector<std::string>& lines) {
  struct Entry {
    const char* name;
    char code;
  };
  static const Entry kFlags[] = {
      {"consistency", isc_tpb_consistency},
      {"concurrency", isc_tpb_concurrency},
      {"shared", isc_tpb_shared},
      {"protected", isc_tpb_protected},
      {"exclusive", isc_tpb_exclusive},
      {"wait", isc_tpb_wait},
      {"nowait", isc_tpb_nowait},
      {"read", isc_tpb_read},
      {"write", isc_tpb_write},
      {"ignore_limbo", isc_tpb_ignore_limbo},
      {"read_committed", isc_tpb_read_committed},
      {"autocommit", isc_tpb_autocommit},
      {"rec_version", isc_tpb_rec_version},
      {"no_rec_version", isc_tpb_no_rec_version},
      {"restart_requests", isc_tpb_restart_requests},
      {"no_auto_undo", isc_tpb_no_auto_undo},
  };
  std::string block;
  for (const auto& line : lines) {
    if (text::Trim(line).empty()) continue;
    auto [name, value] = SplitLine(line);
    // "isc_tpb_nowait" and "nowait" therefore mean the same flag.
    if (text::StartsWith(name, "isc_tpb_")) name = name.substr(8);
    // The version byte is added on the first non-blank line, even one holding only no_savepoint,
    // so only an all-blank list gives an empty block.
    if (block.empty()) block += static_cast<char>(isc_tpb_version3);
    if (name == "no_savepoint") continue;
    if (name == "lock_read" || name == "lock_write") {
      // lock_read and lock_write carry their value, the table name, as a counted string.
      AddString(block, name == "lock_read" ? isc_tpb_lock_read : isc_tpb_lock_write, name, value);
      continue;
    }
    if (name == "lock_timeout") {
      AddInteger(block, isc_tpb_lock_timeout, name, value);
      continue;
    }
    const Entry* entry = nullptr;
    for (const auto& e : kFlags)
      if (name == e.name) entry = &e;
    if (!entry) throw EIBClientError("Unknown transaction parameter \"" + name + "\"");
    // A flag's value is ignored: "nowait=x" adds the same single byte as "nowait".
    // "read_committed" then "nowait" yield three bytes: version, read_committed, nowait.
    block += entry->code;
  }
  return block;
}

}  // namespace fb
