/*
 * Runs one SQL statement through the Firebird client API. The text has its named markers rewritten
 * to "?", is prepared into a statement handle, and is described into output and input Sqlda
 * buffers. Each execution binds parameters as text or blob ids, and result rows are fetched into
 * TField values. Prepare must fill out_, in_, fields_ and params_ before BindParams, ExecQuery,
 * Next or ReadRow use them. The statement registers with its database and transaction so their
 * closing or ending can reset it, and runningIn_ names the transaction that holds an open cursor.
 */
#include "scripts/IBSQL.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "platform/Text.h"
#include "scripts/IBError.h"

namespace {
// Buffers are vectors of max_align_t so that any column type is aligned;
// this is how many elements hold `bytes` bytes.
size_t Words(size_t bytes) {
  // Rounds up, and never returns zero, so even a zero-length column gets a buffer. For example,
  // with a 16-byte max_align_t, 33 bytes gives (33 + 15) / 16 = 3 elements.
  return std::max<size_t>(1, (bytes + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t));
}
}  // namespace

// An XSQLDA with room for `n` columns and a data buffer per column.
struct TIBSQL::Sqlda {
  explicit Sqlda(int n) { Resize(n); }
  void Resize(int n) {
    // The descriptor always keeps at least one slot, since Prepare starts with one to learn the
    // real count.
    n = n < 1 ? 1 : n;
    // assign zeroes everything, so sqld and every XSQLVAR start empty. A resize discards what was
    // described, which is why Prepare describes again afterwards.
    storage.assign(Words(XSQLDA_LENGTH(n)), {});
    da()->version = SQLDA_VERSION1;
    // sqln is the slot count given to the library; it reports the count it needs in sqld.
    da()->sqln = static_cast<ISC_SHORT>(n);
  }
  XSQLDA* da() { return reinterpret_cast<XSQLDA*>(storage.data()); }
  XSQLVAR& var(int i) { return da()->sqlvar[i]; }
  int count() { return da()->sqld; }

  std::vector<std::max_align_t> storage;
  std::vector<std::vector<std::max_align_t>> data;  // one buffer per column, aligned for any type
  // Each XSQLVAR's sqlind points into this vector, so it is resized only before those pointers are
  // set.
  std::vector<ISC_SHORT> nulls;
  std::vector<std::string> text;  // text of bound parameters
  // Kept because BindParams overwrites sqltype with SQL_TEXT; later executions still need the
  // described type, above all to recognise blobs.
  std::vector<ISC_SHORT> types;   // parameter types as described (binding rewrites sqltype)
};

namespace {

// Firebird counts dates from 17 November 1858; our DateTime counts from
// 30 December 1899, 15018 days later. Times are in 1/10000 s.
constexpr int64_t kDayShift = 15018;
constexpr int64_t kMsPerDay = 86400000;

// Characters that may follow ":" in an unquoted marker name.
bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; }

// Replaces ":name" markers outside quotes and comments with "?" and returns
// the names in marker order ("" for a plain "?").
std::string ReplaceMarkers(const std::string& sql, std::vector<std::string>& names) {
  std::string out;
  out.reserve(sql.size());
  size_t i = 0;
  while (i < sql.size()) {
    const char c = sql[i];
    // Quoted strings and quoted identifiers are copied unchanged, so ":x" inside them is no
    // marker. An unclosed quote runs to the end of the text.
    if (c == '\'' || c == '"') {
      const size_t end = sql.find(c, i + 1);
      const size_t stop = end == std::string::npos ? sql.size() : end + 1;
      out.append(sql, i, stop - i);
      i = stop;
    } else if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
      const size_t end = sql.find("*/", i + 2);
      const size_t stop = end == std::string::npos ? sql.size() : end + 2;
      out.append(sql, i, stop - i);
      i = stop;
    } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
      // The newline itself is not consumed here; the default branch copies it.
      const size_t end = sql.find('\n', i);
      const size_t stop = end == std::string::npos ? sql.size() : end;
      out.append(sql, i, stop - i);
      i = stop;
    } else if (c == '?') {
      // A plain "?" records an empty name so that names stay aligned with marker positions.
      names.emplace_back();
      out += c;
      ++i;
    } else if (c == ':' && i + 1 < sql.size() && (IsNameChar(sql[i + 1]) || sql[i + 1] == '"')) {
      size_t j = i + 1;
      std::string name;
      // A quoted name keeps its case and contents; an unclosed one runs to the end of the text.
      if (sql[j] == '"') {
        const size_t end = sql.find('"', j + 1);
        const size_t stop = end == std::string::npos ? sql.size() : end;
        name = sql.substr(j + 1, stop - j - 1);
        j = stop == sql.size() ? stop : stop + 1;
      } else {
        while (j < sql.size() && IsNameChar(sql[j])) ++j;
        // Unquoted names are uppercased: ":id" becomes "ID".
        name = text::UpperCase(sql.substr(i + 1, j - i - 1));
      }
      names.push_back(name);
      out += '?';
      i = j;
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

std::string ParamText(const TField& f) {
  // Values other than date-times are sent in their AsString form.
  if (f.DataKind() != TField::Kind::DateTime) return f.AsString();
  // Sent as yyyy-mm-dd: the server reads that form whatever the locale.
  const auto p = f.AsDateTime().Decode();
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", p.year, p.month, p.day, p.hour,
                p.minute, p.second, p.millisecond);
  return buf;
}

}  // namespace

TIBSQL::TIBSQL(TIBDatabase* database, TIBTransaction* transaction) {
  SetDatabase(database);
  SetTransaction(transaction);
}

TIBSQL::~TIBSQL() {
  // A destructor must not throw, so errors from FreeHandle are swallowed. ReleaseHandle then
  // resets the handle state even if FreeHandle stopped partway.
  try {
    FreeHandle();
  } catch (const std::exception&) {
  }
  ReleaseHandle();
  Unlink();
  // Unregistering keeps the database and transaction from calling back into a destroyed object.
  if (database_) database_->RemoveStatement(this);
  if (transaction_) transaction_->RemoveStatement(this);
  transaction_ = nullptr;
}

void TIBSQL::Unlink() {
  // The link to transaction_ is left in place, because SetTransaction made it and only
  // SetTransaction or the destructor removes it.
  if (runningIn_ && runningIn_ != transaction_) runningIn_->RemoveStatement(this);
  runningIn_ = nullptr;
}

void TIBSQL::SetDatabase(TIBDatabase* database) {
  // A prepared handle belongs to the old connection, so it is freed before switching.
  if (database == database_) return;
  FreeHandle();
  if (database_) database_->RemoveStatement(this);
  database_ = database;
  if (database_) database_->AddStatement(this);
}

TIBTransaction* TIBSQL::Transaction() const {
  if (transaction_) return transaction_;
  return database_ ? database_->DefaultTransaction() : nullptr;
}

void TIBSQL::SetTransaction(TIBTransaction* transaction) {
  if (transaction == transaction_) return;
  // Only the cursor is closed; the prepared handle belongs to the connection, so the statement
  // stays prepared.
  Close();
  if (transaction_) transaction_->RemoveStatement(this);
  transaction_ = transaction;
  if (transaction_) transaction_->AddStatement(this);
}

void TIBSQL::SetSQL(const std::string& sql) {
  // The same text on a prepared statement keeps the preparation.
  if (sql == sql_ && prepared_) return;
  FreeHandle();
  sql_ = sql;
}

void TIBSQL::SetParamCheck(bool on) {
  if (on == paramCheck_) return;
  // Marker rewriting changes the text sent to the server, so the preparation is dropped.
  FreeHandle();
  paramCheck_ = on;
}

void TIBSQL::CheckReady() const {
  if (!database_) throw EIBClientError("Statement has no database");
  if (!database_->Connected()) throw EIBClientError("Database not open");
  TIBTransaction* t = Transaction();
  if (!t) throw EIBClientError("Statement has no transaction");
  if (!t->InTransaction()) throw EIBClientError("Transaction is not active");
}

void TIBSQL::ReleaseHandle() noexcept {
  // The connection is going (or gone): its statements die with it, so only
  // our side is reset.
  Unlink();
  // The server is asked to drop the handle only while the connection is up; otherwise the handle
  // is just forgotten. Errors are ignored because this is noexcept.
  if (database_ && handle_ != 0 && database_->Connected()) {
    fb::Status status{};
    database_->Api().dsql_free_statement(status, &handle_, DSQL_drop);
  }
  handle_ = 0;
  prepared_ = false;
  open_ = false;
  eof_ = true;
}

void TIBSQL::Prepare() {
  CheckReady();
  // Preparing again clears fields_ and params_, so parameter values set earlier are lost.
  if (prepared_) FreeHandle();
  const fb::Api& api = database_->Api();
  fb::Status status{};
  if (handle_ == 0) {
    api.dsql_allocate_statement(status, database_->Handle(), &handle_);
    fb::Check(api, status);
  }
  paramNames_.clear();
  preparedSql_ = paramCheck_ ? ReplaceMarkers(sql_, paramNames_) : sql_;
  const auto dialect = static_cast<unsigned short>(database_->SQLDialect());

  out_ = std::make_unique<Sqlda>(1);
  api.dsql_prepare(status, Transaction()->Handle(), &handle_, 0, fb::CText(preparedSql_, "Statement"),
                   dialect, out_->da());
  fb::Check(api, status);
  // sqld above sqln means the descriptor was too small. With five columns, Resize(5) runs and a
  // second describe fills all five slots.
  if (out_->count() > out_->da()->sqln) {
    out_->Resize(out_->count());
    api.dsql_describe(status, &handle_, dialect, out_->da());
    fb::Check(api, status);
  }

  // Statement kind, from the statement information.
  const char request[] = {isc_info_sql_stmt_type};
  char info[16] = {};
  api.dsql_sql_info(status, &handle_, sizeof request, request, sizeof info, info);
  fb::Check(api, status);
  // If the info reply lacks a statement type, the kind stays Other. Unknown is seen only before
  // the first Prepare.
  type_ = StatementType::Other;
  if (const auto kind = fb::InfoInteger(std::string_view(info, sizeof info), isc_info_sql_stmt_type)) {
    switch (*kind) {
      case isc_info_sql_stmt_select:
      case isc_info_sql_stmt_select_for_upd:
        type_ = StatementType::Select;
        break;
      case isc_info_sql_stmt_insert:
        type_ = StatementType::Insert;
        break;
      case isc_info_sql_stmt_update:
        type_ = StatementType::Update;
        break;
      case isc_info_sql_stmt_delete:
        type_ = StatementType::Delete;
        break;
      case isc_info_sql_stmt_ddl:
        type_ = StatementType::DDL;
        break;
      case isc_info_sql_stmt_exec_procedure:
        type_ = StatementType::ExecProcedure;
        break;
      default:
        break;
    }
  }

  // Output buffers: every column gets a null indicator, so NULL is always seen.
  const int columns = out_->count();
  out_->data.assign(columns, {});
  out_->nulls.assign(columns, 0);
  fields_.clear();
  for (int i = 0; i < columns; ++i) {
    XSQLVAR& v = out_->var(i);
    // Setting the nullable bit makes the server fill sqlind for every column, including NOT NULL
    // ones.
    v.sqltype |= 1;
    // VARYING data carries a 2-byte length before its text. For example, sqllen 10 takes 12 bytes,
    // which is one element with 16-byte alignment.
    size_t bytes = static_cast<size_t>(v.sqllen) + ((v.sqltype & ~1) == SQL_VARYING ? 2 : 0);
    out_->data[i].assign(Words(bytes), {});
    // sqldata points into data[i], which must not be reallocated until the next Prepare.
    v.sqldata = reinterpret_cast<ISC_SCHAR*>(out_->data[i].data());
    v.sqlind = &out_->nulls[i];
    const std::string alias(v.aliasname, static_cast<size_t>(v.aliasname_length));
    // The alias is used when there is one, else the column name; names may repeat, and FindField
    // returns the first match.
    fields_.emplace_back(alias.empty() ? std::string(v.sqlname, static_cast<size_t>(v.sqlname_length))
                                       : alias);
  }

  // Input parameters, all NULL until given a value.
  in_ = std::make_unique<Sqlda>(1);
  // Same two-step describe as the output side.
  api.dsql_describe_bind(status, &handle_, dialect, in_->da());
  fb::Check(api, status);
  if (in_->count() > in_->da()->sqln) {
    in_->Resize(in_->count());
    api.dsql_describe_bind(status, &handle_, dialect, in_->da());
    fb::Check(api, status);
  }
  params_.clear();
  in_->types.clear();
  for (int i = 0; i < in_->count(); ++i)
    in_->types.push_back(static_cast<ISC_SHORT>(in_->var(i).sqltype & ~1));
  for (int i = 0; i < in_->count(); ++i)
    params_.emplace_back(i < static_cast<int>(paramNames_.size()) ? paramNames_[i] : std::string());
  prepared_ = true;
}

TField& TIBSQL::Params(int index) {
  // Unlike ParamByName, Params does not prepare, so ParamCount is zero before Prepare.
  if (index < 0 || index >= ParamCount())
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return params_[index];
}

TField& TIBSQL::ParamByName(const std::string& name) {
  if (!prepared_) Prepare();
  for (auto& p : params_)
    if (!p.FieldName().empty() && text::SameText(p.FieldName(), name)) return p;
  throw EIBClientError("Parameter '" + name + "' not found");
}

void TIBSQL::BindParams() {
  const fb::Api& api = database_->Api();
  const int n = in_->count();
  // Buffers are rebuilt on each execution, before any pointer into them is set.
  in_->data.assign(n, {});
  in_->nulls.assign(n, 0);
  in_->text.assign(n, {});
  for (int i = 0; i < n; ++i) {
    // Markers that share a name share the value of the first of them.
    const TField* value = &params_[i];
    if (!value->FieldName().empty())
      for (int j = 0; j < i; ++j)
        if (text::SameText(params_[j].FieldName(), value->FieldName())) {
          value = &params_[j];
          break;
        }
    XSQLVAR& v = in_->var(i);
    v.sqlind = &in_->nulls[i];
    const int baseType = in_->types[i];
    if (value->IsNull()) {
      // NULL is sent with the null bit set and an indicator of -1; a buffer is supplied even
      // though it is not read.
      v.sqltype = static_cast<ISC_SHORT>(baseType | 1);
      in_->nulls[i] = -1;
      in_->data[i].assign(Words(static_cast<size_t>(v.sqllen) + 2), {});
      v.sqldata = reinterpret_cast<ISC_SCHAR*>(in_->data[i].data());
    } else if (baseType == SQL_BLOB) {
      // A blob parameter takes the id of a blob written beforehand.
      const std::string bytes = value->AsString();
      isc_blob_handle blob = 0;
      ISC_QUAD id{};
      fb::Status status{};
      api.create_blob2(status, database_->Handle(), Transaction()->Handle(), &blob, &id, 0, nullptr);
      fb::Check(api, status);
      // Segments are at most 32768 bytes, so each length fits in an unsigned short. For example,
      // 70000 bytes go as 32768, 32768 and 4464.
      for (size_t at = 0; at < bytes.size(); at += 32768) {
        const size_t chunk = std::min<size_t>(32768, bytes.size() - at);
        api.put_segment(status, &blob, static_cast<unsigned short>(chunk), bytes.data() + at);
        // The blob is cancelled first, then Check throws with the put_segment status.
        if (fb::Failed(status)) {
          fb::Status ignored{};
          api.cancel_blob(ignored, &blob);
          fb::Check(api, status);
        }
      }
      api.close_blob(status, &blob);
      fb::Check(api, status);
      in_->data[i].assign(Words(sizeof(ISC_QUAD)), {});
      std::memcpy(in_->data[i].data(), &id, sizeof id);
      v.sqltype = SQL_BLOB | 1;
      v.sqldata = reinterpret_cast<ISC_SCHAR*>(in_->data[i].data());
    } else {
      in_->text[i] = ParamText(*value);
      // sqllen is an ISC_SHORT, which caps text at 32767 bytes.
      if (in_->text[i].size() > 32767) throw EIBClientError("Parameter value too long");
      v.sqltype = SQL_TEXT | 1;
      v.sqlsubtype = 0;
      v.sqlscale = 0;
      v.sqllen = static_cast<ISC_SHORT>(in_->text[i].size());
      // sqldata points into in_->text[i], which stays alive until the next BindParams.
      v.sqldata = in_->text[i].data();
    }
  }
}

void TIBSQL::ExecQuery() {
  CheckReady();
  Close();
  if (!prepared_) Prepare();
  const fb::Api& api = database_->Api();
  BindParams();
  fb::Status status{};
  TIBTransaction* t = Transaction();
  // A null descriptor is passed when the statement has no parameters.
  XSQLDA* in = in_->count() > 0 ? in_->da() : nullptr;
  const auto dialect = static_cast<unsigned short>(database_->SQLDialect());
  if (type_ == StatementType::Select) {
    api.dsql_execute(status, t->Handle(), &handle_, dialect, in);
    fb::Check(api, status);
    open_ = true;
    eof_ = false;
    // Remembering the transaction lets TransactionEnding close this cursor when that transaction
    // ends.
    runningIn_ = t;
    t->AddStatement(this);
    // Fields are cleared first. If the result set is empty, Next leaves them NULL and sets Eof.
    for (auto& f : fields_) f.SetNull();
    Next();
  } else if (type_ == StatementType::ExecProcedure && out_->count() > 0) {
    // dsql_execute2 returns the procedure's single output row directly. No cursor opens, so open_
    // stays false and a later Next sets Eof.
    api.dsql_execute2(status, t->Handle(), &handle_, dialect, in, out_->da());
    fb::Check(api, status);
    ReadRow();
    eof_ = false;
  } else {
    api.dsql_execute(status, t->Handle(), &handle_, dialect, in);
    fb::Check(api, status);
  }
}

bool TIBSQL::Next() {
  if (!open_) {
    eof_ = true;
    return false;
  }
  if (eof_) return false;
  const fb::Api& api = database_->Api();
  fb::Status status{};
  const ISC_STATUS rc =
      api.dsql_fetch(status, &handle_, static_cast<unsigned short>(database_->SQLDialect()), out_->da());
  // 100 is the fetch end-of-cursor code. open_ stays true until Close.
  if (rc == 100) {
    eof_ = true;
    return false;
  }
  fb::Check(api, status);
  ReadRow();
  return true;
}

void TIBSQL::ReadRow() {
  const fb::Api& api = database_->Api();
  for (int i = 0; i < out_->count(); ++i) {
    XSQLVAR& v = out_->var(i);
    TField& f = fields_[i];
    // The indicator is always set, because Prepare forced the nullable bit on every column.
    if (*v.sqlind < 0) {
      f.SetNull();
      continue;
    }
    const char* p = v.sqldata;
    switch (v.sqltype & ~1) {
      case SQL_TEXT: {
        std::string s(p, static_cast<size_t>(v.sqllen));
        // CHAR values come padded with blanks to the column's length.
        s.erase(s.find_last_not_of(' ') + 1);
        f.SetText(std::move(s));
        break;
      }
      case SQL_VARYING:
        // The buffer holds sqllen bytes after the length.
        f.SetText(fb::VaryingText(p, static_cast<size_t>(v.sqllen)));
        break;
      case SQL_SHORT: {
        int16_t n;
        std::memcpy(&n, p, sizeof n);
        f.SetInteger(n, v.sqlscale);
        break;
      }
      case SQL_LONG: {
        int32_t n;
        std::memcpy(&n, p, sizeof n);
        f.SetInteger(n, v.sqlscale);
        break;
      }
      case SQL_INT64: {
        int64_t n;
        std::memcpy(&n, p, sizeof n);
        f.SetInteger(n, v.sqlscale);
        break;
      }
      case SQL_FLOAT: {
        float n;
        std::memcpy(&n, p, sizeof n);
        f.SetFloat(n);
        break;
      }
      case SQL_DOUBLE:
      case SQL_D_FLOAT: {
        double n;
        std::memcpy(&n, p, sizeof n);
        f.SetFloat(n);
        break;
      }
      case SQL_BOOLEAN:
        f.SetInteger(*p ? 1 : 0);
        break;
      case SQL_TIMESTAMP: {
        ISC_TIMESTAMP ts;
        std::memcpy(&ts, p, sizeof ts);
        // Times are in 1/10000 s, so /10 gives milliseconds. Date 15019 with time 10000 gives
        // 86400000 + 1000 ms, one day and one second after DateTime's zero.
        f.SetDateTime(::DateTime::FromMilliseconds((ts.timestamp_date - kDayShift) * kMsPerDay +
                                                   ts.timestamp_time / 10));
        break;
      }
      case SQL_TYPE_DATE: {
        ISC_DATE d;
        std::memcpy(&d, p, sizeof d);
        f.SetDateTime(::DateTime::FromMilliseconds((d - kDayShift) * kMsPerDay));
        break;
      }
      case SQL_TYPE_TIME: {
        ISC_TIME t;
        std::memcpy(&t, p, sizeof t);
        f.SetDateTime(::DateTime::FromMilliseconds(t / 10));
        break;
      }
      case SQL_BLOB: {
        ISC_QUAD id;
        std::memcpy(&id, p, sizeof id);
        isc_blob_handle blob = 0;
        fb::Status status{};
        // The blob is read in the cursor's transaction when there is one, else in the statement's
        // current transaction.
        api.open_blob2(status, database_->Handle(), (runningIn_ ? runningIn_ : Transaction())->Handle(),
                       &blob, &id, 0, nullptr);
        fb::Check(api, status);
        std::string bytes;
        char buffer[32768];
        for (;;) {
          unsigned short got = 0;
          // get_segment returns 0 for a whole segment and isc_segment for part of one; both are
          // appended.
          const ISC_STATUS rc = api.get_segment(status, &blob, &got, sizeof buffer, buffer);
          if (rc != 0 && rc != isc_segment) {
            if (rc == isc_segstr_eof) break;
            fb::Status ignored{};
            // The blob is closed first, then Check throws with the get_segment status.
            api.close_blob(ignored, &blob);
            fb::Check(api, status);
          }
          bytes.append(buffer, got);
        }
        api.close_blob(status, &blob);
        fb::Check(api, status);
        f.SetBlob(std::move(bytes));
        break;
      }
      default:
        // Arrays and types this layer does not read show as NULL.
        f.SetNull();
        break;
    }
  }
}

void TIBSQL::Close() {
  // The server cursor is closed only when it is open and the connection is up; the state is reset
  // either way.
  if (open_ && database_ && database_->Connected() && handle_ != 0) {
    open_ = false;
    fb::Status status{};
    database_->Api().dsql_free_statement(status, &handle_, DSQL_close);
  }
  open_ = false;
  eof_ = true;
  Unlink();
}

void TIBSQL::TransactionEnding(TIBTransaction& transaction) noexcept {
  // Only the cursor's own transaction ending closes it; any other transaction is ignored.
  if (runningIn_ == &transaction) Close();
}

void TIBSQL::TransactionDestroyed(TIBTransaction& transaction) noexcept {
  // The pointers are dropped without calling back, since the transaction is being destroyed.
  if (transaction_ == &transaction) transaction_ = nullptr;
  if (runningIn_ == &transaction) runningIn_ = nullptr;
}

void TIBSQL::FreeHandle() {
  Close();
  ReleaseHandle();
  // FieldCount and ParamCount drop to zero until the next Prepare.
  fields_.clear();
  params_.clear();
}

const TField& TIBSQL::Fields(int index) const {
  if (index < 0 || index >= FieldCount())
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return fields_[index];
}

const TField* TIBSQL::FindField(const std::string& name) const {
  for (const auto& f : fields_)
    if (text::SameText(f.FieldName(), name)) return &f;
  return nullptr;
}

const TField& TIBSQL::FieldByName(const std::string& name) const {
  if (const TField* f = FindField(name)) return *f;
  throw EIBClientError("Field '" + name + "' not found");
}
