#include "scripts/MySqlCentralDriver.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/Text.h"
#include "scripts/MySqlClient.h"

namespace {

using mysqlclient::Api;

// MySQL's number for the binary character set: such text and blob columns
// hold bytes, every other one text.
constexpr unsigned kBinaryCharset = 63;

unsigned SecondsParam(const std::vector<std::string>& alias, const char* name, unsigned fallback) {
  const auto value = ParamValue(alias, name);
  if (!value || text::Trim(*value).empty()) return fallback;
  const auto seconds = text::TryStrToInt(*value);
  if (!seconds || *seconds < 1 || *seconds > 3600)
    throw EDatabaseError(std::string("Invalid ") + name + " '" + text::Trim(*value) + "'");
  return static_cast<unsigned>(*seconds);
}

// "host" or "host:port".
void SplitServer(const std::string& server, std::string& host, unsigned& port) {
  host = server;
  port = 0;
  const auto colon = server.rfind(':');
  if (colon == std::string::npos) return;
  const auto value = text::TryStrToInt(std::string_view(server).substr(colon + 1));
  if (!value || *value < 1 || *value > 65535)
    throw EDatabaseError("Invalid port in the server name '" + server + "'");
  host = server.substr(0, colon);
  port = static_cast<unsigned>(*value);
}

// `sql` with each "?" outside quotes and comments replaced by the next of
// `params` as a quoted literal, escaped by the library for the connection's
// character set (nullopt: NULL). A "?" without a value stays as written.
std::string BindParams(const Api& api, MYSQL* mysql, const std::string& sql,
                       const std::vector<std::optional<std::string>>& params) {
  if (params.empty()) return sql;
  std::string out;
  size_t next = 0;
  for (size_t i = 0; i < sql.size(); ++i) {
    const char c = sql[i];
    if (c == '\'' || c == '"' || c == '`') {
      // A quoted text, name or identifier: up to its closing quote, past
      // backslash escapes and doubled quotes.
      size_t j = i + 1;
      for (; j < sql.size(); ++j) {
        if (sql[j] == '\\' && c != '`') {
          ++j;
        } else if (sql[j] == c) {
          if (j + 1 < sql.size() && sql[j + 1] == c) {
            ++j;
          } else {
            break;
          }
        }
      }
      j = std::min(j, sql.size() - 1);
      out.append(sql, i, j - i + 1);
      i = j;
    } else if (c == '#' || (c == '-' && sql.compare(i, 3, "-- ") == 0)) {
      size_t j = sql.find('\n', i);
      if (j == std::string::npos) j = sql.size() - 1;
      out.append(sql, i, j - i + 1);
      i = j;
    } else if (c == '/' && sql.compare(i, 2, "/*") == 0) {
      size_t j = sql.find("*/", i + 2);
      j = j == std::string::npos ? sql.size() - 1 : j + 1;
      out.append(sql, i, j - i + 1);
      i = j;
    } else if (c == '?' && next < params.size()) {
      const auto& value = params[next++];
      if (!value) {
        out += "NULL";
        continue;
      }
      std::string escaped(value->size() * 2 + 1, '\0');
      escaped.resize(api.real_escape_string(mysql, escaped.data(), value->data(), value->size()));
      out += '\'';
      out += escaped;
      out += '\'';
    } else {
      out += c;
    }
  }
  return out;
}

// The text of a DECIMAL ("-12.50") as an integer scaled by 10^-decimals;
// false when it does not fit.
bool ParseDecimal(const char* data, size_t size, int64_t& value) {
  std::string digits;
  for (size_t i = 0; i < size; ++i)
    if (data[i] != '.') digits += data[i];
  if (digits.empty() || digits.size() > 19) return false;
  char* end = nullptr;
  errno = 0;
  value = std::strtoll(digits.c_str(), &end, 10);
  return !errno && !*end;
}

// "yyyy-mm-dd" or "yyyy-mm-dd hh:mm:ss[.ffffff]"; nullopt for the zero date
// and anything else.
std::optional<::DateTime> ParseDateTime(const std::string& s) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
  const int got = std::sscanf(s.c_str(), "%4d-%2d-%2d %2d:%2d:%2d", &y, &mo, &d, &h, &mi, &sec);
  if (got != 3 && got != 6) return std::nullopt;
  return ::DateTime::FromParts(y, mo, d, h, mi, sec);
}

void SetValue(TField& field, const MYSQL_FIELD& column, const char* data, unsigned long size) {
  if (!data) {
    field.SetNull();
    return;
  }
  std::string bytes(data, size);
  switch (column.type) {
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_YEAR:
    case MYSQL_TYPE_LONGLONG: {
      int64_t value = 0;
      // An unsigned BIGINT above the signed range stays text.
      if (ParseDecimal(data, size, value)) {
        field.SetInteger(value);
      } else {
        field.SetText(std::move(bytes));
      }
      return;
    }
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL: {
      int64_t value = 0;
      if (ParseDecimal(data, size, value)) {
        field.SetInteger(value, -static_cast<int>(column.decimals));
      } else {
        field.SetText(std::move(bytes));
      }
      return;
    }
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE:
      field.SetFloat(std::strtod(bytes.c_str(), nullptr));
      return;
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP:
    case MYSQL_TYPE_NEWDATE:
      if (const auto when = ParseDateTime(bytes)) {
        field.SetDateTime(*when);
      } else {
        field.SetText(std::move(bytes));
      }
      return;
    case MYSQL_TYPE_BIT:
    case MYSQL_TYPE_GEOMETRY:
      field.SetBlob(std::move(bytes));
      return;
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_BLOB:
      // TEXT columns are BLOB columns with a character set; both are read
      // whole, and TEXT is text as the components know it.
      if (column.charsetnr == kBinaryCharset) {
        field.SetBlob(std::move(bytes));
      } else {
        field.SetText(std::move(bytes));
      }
      return;
    default:
      field.SetText(std::move(bytes));
      return;
  }
}

// The rows of one query, read into the client at once: the components keep a
// master query and its detail table open together on one connection, which
// MySQL allows only for results that are no longer streaming.
class MySqlCursor : public CentralCursor {
 public:
  MySqlCursor(const Api& api, MYSQL* mysql) : api_(api) {
    result_ = api_.store_result(mysql);
    if (!result_) {
      if (api_.field_count(mysql) != 0) mysqlclient::ThrowError(api_, mysql);
      eof_ = true;  // a statement without rows
      return;
    }
    const unsigned count = api_.num_fields(result_);
    columns_ = api_.fetch_fields(result_);
    for (unsigned i = 0; i < count; ++i) fields_.emplace_back(columns_[i].name ? columns_[i].name : "");
    Fetch();
  }
  ~MySqlCursor() override {
    if (result_) api_.free_result(result_);
  }
  MySqlCursor(const MySqlCursor&) = delete;
  MySqlCursor& operator=(const MySqlCursor&) = delete;

  bool Eof() const override { return eof_; }
  void Next() override {
    if (!eof_) Fetch();
  }
  const std::vector<TField>& Fields() const override { return fields_; }

 private:
  // Reads the next row into the fields; past the last one the fields keep
  // the last row's values.
  void Fetch() {
    MYSQL_ROW row = api_.fetch_row(result_);
    if (!row) {
      eof_ = true;
      return;
    }
    const unsigned long* lengths = api_.fetch_lengths(result_);
    for (size_t i = 0; i < fields_.size(); ++i) SetValue(fields_[i], columns_[i], row[i], lengths[i]);
  }

  const Api& api_;
  MYSQL_RES* result_ = nullptr;
  MYSQL_FIELD* columns_ = nullptr;
  std::vector<TField> fields_;
  bool eof_ = false;
};

class MySqlConnection : public CentralConnection {
 public:
  MySqlConnection(const std::vector<std::string>& aliasParams,
                  const std::vector<std::string>& connectionParams)
      : api_(mysqlclient::Client()) {
    std::string host;
    unsigned port = 0;
    SplitServer(ParamValue(aliasParams, "SERVER NAME").value_or(""), host, port);
    if (text::Trim(host).empty()) throw EDatabaseError("The alias has no SERVER NAME for the MySQL server");
    const std::string schema = ParamValue(aliasParams, "DATABASE NAME").value_or("");
    const std::string user = ParamValue(connectionParams, "USER NAME").value_or("");
    const std::string password = ParamValue(connectionParams, "PASSWORD").value_or("");
    const unsigned connectTimeout = SecondsParam(aliasParams, "CONNECT TIMEOUT", kMySqlConnectTimeout);
    const unsigned readTimeout = SecondsParam(aliasParams, "READ TIMEOUT", kMySqlReadTimeout);
    const unsigned writeTimeout = SecondsParam(aliasParams, "WRITE TIMEOUT", kMySqlWriteTimeout);
    const std::string ssl = text::UpperCase(text::Trim(ParamValue(aliasParams, "SSL").value_or("")));
    if (!ssl.empty() && ssl != "PREFERRED" && ssl != "REQUIRED" && ssl != "VERIFY")
      throw EDatabaseError("Invalid SSL '" + ssl + "' (PREFERRED, REQUIRED or VERIFY)");
    const auto sslCa = ParamValue(aliasParams, "SSL CA");

    mysql_ = api_.init(nullptr);
    if (!mysql_) throw EMySqlClientError("The MySQL client library could not allocate a connection");
    // A server on the internet may stop answering: every wait is bounded, so
    // a dead server ends in an error instead of a frozen window.
    api_.options(mysql_, MYSQL_OPT_CONNECT_TIMEOUT, &connectTimeout);
    api_.options(mysql_, MYSQL_OPT_READ_TIMEOUT, &readTimeout);
    api_.options(mysql_, MYSQL_OPT_WRITE_TIMEOUT, &writeTimeout);
    api_.options(mysql_, MYSQL_SET_CHARSET_NAME, "latin1");
    // Always over TCP, also for "localhost" (which the library would
    // otherwise take as its local socket).
    const unsigned protocol = MYSQL_PROTOCOL_TCP;
    api_.options(mysql_, MYSQL_OPT_PROTOCOL, &protocol);
    // TLS whenever the server offers it: switched on without being enforced,
    // the library asks for it and falls back to a plain connection. (Setting
    // MYSQL_OPT_SSL_ENFORCE to 0 would switch TLS off again.) REQUIRED and
    // VERIFY refuse a server without TLS, VERIFY also one whose certificate
    // is not valid for its host name.
    api_.ssl_set(mysql_, nullptr, nullptr, nullptr, nullptr, nullptr);
    const bool enforce = ssl == "REQUIRED" || ssl == "VERIFY";
    const my_bool yes = 1;
    if (enforce) api_.options(mysql_, MYSQL_OPT_SSL_ENFORCE, &yes);
    if (ssl == "VERIFY") api_.options(mysql_, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &yes);
    if (sslCa && !sslCa->empty()) api_.options(mysql_, MYSQL_OPT_SSL_CA, sslCa->c_str());

    if (!api_.real_connect(mysql_, host.c_str(), user.c_str(), password.c_str(),
                           schema.empty() ? nullptr : schema.c_str(), port, nullptr, 0)) {
      const char* state = api_.sqlstate(mysql_);
      EMySqlError error(api_.error(mysql_), api_.error_number(mysql_), state ? state : "");
      api_.close(mysql_);
      mysql_ = nullptr;
      throw error;
    }
    // The library has been seen to accept a plain connection even with TLS
    // enforced; a site that requires TLS gets it or no connection.
    if (enforce && !*Cipher()) {
      api_.close(mysql_);
      mysql_ = nullptr;
      throw EDatabaseError("The MySQL server " + host +
                           " does not offer TLS, which the alias requires (SSL=" + ssl + ")");
    }
  }
  ~MySqlConnection() override {
    if (mysql_) api_.close(mysql_);
  }
  MySqlConnection(const MySqlConnection&) = delete;
  MySqlConnection& operator=(const MySqlConnection&) = delete;

  std::unique_ptr<CentralCursor> OpenQuery(const std::string& sql,
                                           const std::vector<std::optional<std::string>>& params) override {
    Run(BindParams(api_, mysql_, sql, params));
    return std::make_unique<MySqlCursor>(api_, mysql_);
  }

  // Autocommit is on: the statement is committed when it returns.
  void Execute(const std::string& sql) override {
    Run(sql);
    MySqlCursor rows(api_, mysql_);  // frees a result the statement may have
  }

  const char* Cipher() const {
    const char* cipher = api_.get_ssl_cipher(mysql_);
    return cipher ? cipher : "";
  }

 private:
  void Run(const std::string& sql) {
    if (api_.real_query(mysql_, sql.data(), sql.size()) != 0) mysqlclient::ThrowError(api_, mysql_);
  }

  const Api& api_;
  MYSQL* mysql_ = nullptr;
};

class MySqlDriver : public CentralDriver {
 public:
  std::unique_ptr<CentralConnection> Connect(
      const std::vector<std::string>& aliasParams,
      const std::vector<std::string>& connectionParams) const override {
    return std::make_unique<MySqlConnection>(aliasParams, connectionParams);
  }
};

}  // namespace

std::unique_ptr<CentralDriver> CreateMySqlCentralDriver() { return std::make_unique<MySqlDriver>(); }

const char* MySqlCipher(CentralConnection& connection) {
  auto* mysql = dynamic_cast<MySqlConnection*>(&connection);
  return mysql ? mysql->Cipher() : nullptr;
}
