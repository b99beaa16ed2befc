#include "scripts/FirebirdCentralDriver.h"

#include "platform/Text.h"
#include "scripts/IBDatabase.h"
#include "scripts/IBError.h"
#include "scripts/IBSQL.h"

namespace {

class FirebirdCursor : public CentralCursor {
 public:
  FirebirdCursor(TIBDatabase& db, const std::string& sql,
                 const std::vector<std::optional<std::string>>& params)
      : statement_(&db, &transaction_) {
    transaction_.SetDefaultDatabase(&db);
    transaction_.StartTransaction();
    statement_.SetParamCheck(false);
    statement_.SetSQL(sql);
    statement_.Prepare();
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
