#include "scripts/FirebirdCentralDriver.h"

#include <regex>

#include "platform/Text.h"
#include "scripts/IBDatabase.h"
#include "scripts/IBError.h"
#include "scripts/IBSQL.h"

namespace {

// The central database's queries are written for MySQL, which lets a query
// that returns one aggregate row carry an ORDER BY:
//   select count(*) ct from scripts where programa='BELVORO' and versao>'5'
//     and liberado='S' order by versao
// Firebird refuses it ("Invalid expression in the ORDER BY clause (not
// contained in either an aggregate function or the GROUP BY clause)"). Without
// GROUP BY such a query yields exactly one row, so its final ORDER BY can go.
// Returns the text without it, or the empty text when `sql` is not such a
// query or `error` is another error.
std::string WithoutOrderOfOneRowQuery(const std::string& sql, const std::string& error) {
  if (error.find("Invalid expression in the ORDER BY clause") == std::string::npos) return {};
  static const std::regex kGroupBy(R"(\bgroup\s+by\b)", std::regex::icase);
  static const std::regex kOrderBy(R"(\border\s+by\b)", std::regex::icase);
  if (std::regex_search(sql, kGroupBy)) return {};
  std::ptrdiff_t last = -1;
  for (auto it = std::sregex_iterator(sql.begin(), sql.end(), kOrderBy); it != std::sregex_iterator(); ++it)
    last = it->position();
  return last < 0 ? std::string() : sql.substr(0, static_cast<size_t>(last));
}

class FirebirdCursor : public CentralCursor {
 public:
  FirebirdCursor(TIBDatabase& db, const std::string& sql,
                 const std::vector<std::optional<std::string>>& params)
      : statement_(&db, &transaction_) {
    transaction_.SetDefaultDatabase(&db);
    transaction_.StartTransaction();
    statement_.SetParamCheck(false);
    statement_.SetSQL(sql);
    try {
      statement_.Prepare();
    } catch (const EIBDatabaseError& refused) {
      const std::string unordered = WithoutOrderOfOneRowQuery(sql, refused.Message());
      if (unordered.empty()) throw;
      statement_.SetSQL(unordered);
      try {
        statement_.Prepare();
      } catch (const EIBError&) {
        throw refused;
      }
    }
    for (int i = 0; i < statement_.ParamCount() && i < static_cast<int>(params.size()); ++i)
      params[i] ? statement_.Params(i).SetText(*params[i]) : statement_.Params(i).SetNull();
    statement_.ExecQuery();
    if (statement_.SQLType() == TIBSQL::StatementType::Select)
      for (int i = 0; i < statement_.FieldCount(); ++i) fields_.push_back(statement_.Fields(i));
  }
  ~FirebirdCursor() override {
    try {
      statement_.FreeHandle();
      if (transaction_.InTransaction()) transaction_.Commit();
    } catch (const std::exception&) {
      // A read-only transaction that cannot commit ends with its connection.
    }
  }

  bool Eof() const override { return statement_.Eof(); }
  void Next() override {
    statement_.Next();
    if (!statement_.Eof())
      for (int i = 0; i < statement_.FieldCount(); ++i) fields_[i] = statement_.Fields(i);
  }
  const std::vector<TField>& Fields() const override { return fields_; }

 private:
  TIBTransaction transaction_;
  TIBSQL statement_;
  std::vector<TField> fields_;
};

class FirebirdConnection : public CentralConnection {
 public:
  FirebirdConnection(const std::vector<std::string>& aliasParams,
                     const std::vector<std::string>& connectionParams) {
    const auto server = ParamValue(aliasParams, "SERVER NAME");
    const auto databaseName = ParamValue(aliasParams, "DATABASE NAME");
    db_.SetDatabaseName(server ? *server : databaseName ? *databaseName : std::string());
    if (const auto dialect = ParamValue(aliasParams, "SQLDIALECT"))
      db_.SetSQLDialect(text::StrToInt(*dialect));
    if (const auto user = ParamValue(connectionParams, "USER NAME"))
      db_.Params().push_back("user_name=" + *user);
    if (const auto password = ParamValue(connectionParams, "PASSWORD"))
      db_.Params().push_back("password=" + *password);
    if (const auto charset = ParamValue(aliasParams, "LC_CTYPE"))
      db_.Params().push_back("lc_ctype=" + *charset);
    db_.Open();
  }

  std::unique_ptr<CentralCursor> OpenQuery(const std::string& sql,
                                           const std::vector<std::optional<std::string>>& params) override {
    return std::make_unique<FirebirdCursor>(db_, sql, params);
  }

  void Execute(const std::string& sql) override {
    TIBTransaction transaction;
    transaction.SetDefaultDatabase(&db_);
    transaction.StartTransaction();
    TIBSQL statement(&db_, &transaction);
    statement.SetParamCheck(false);
    statement.SetSQL(sql);
    statement.ExecQuery();
    statement.FreeHandle();
    transaction.Commit();
  }

 private:
  TIBDatabase db_;
};

class FirebirdDriver : public CentralDriver {
 public:
  std::unique_ptr<CentralConnection> Connect(
      const std::vector<std::string>& aliasParams,
      const std::vector<std::string>& connectionParams) const override {
    return std::make_unique<FirebirdConnection>(aliasParams, connectionParams);
  }
};

}  // namespace

std::unique_ptr<CentralDriver> CreateFirebirdCentralDriver() { return std::make_unique<FirebirdDriver>(); }
