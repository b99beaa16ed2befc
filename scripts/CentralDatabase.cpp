#include "scripts/CentralDatabase.h"

#include <algorithm>

#include "platform/Aliases.h"
#include "platform/Text.h"

namespace {

std::vector<std::string> SplitNames(const std::string& names) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= names.size()) {
    const size_t end = std::min(names.find(';', start), names.size());
    const std::string name = text::Trim(names.substr(start, end - start));
    if (!name.empty()) out.push_back(name);
    start = end + 1;
  }
  return out;
}

}  // namespace

// ------------------------------------------------------------------ TDatabase

TDatabase::TDatabase() = default;

TDatabase::~TDatabase() {
  Close();
  for (auto* d : dataSets_) d->database_ = nullptr;
}

void TDatabase::Open() {
  if (Connected()) return;
  const std::vector<std::string> aliasParams = platform::ReadAliasParams(aliasName_);
  const auto type = ParamValue(aliasParams, "TYPE");
  if (!type || text::Trim(*type).empty())
    throw EDatabaseError("Alias '" + aliasName_ + "' names no driver TYPE");
  connection_ = CreateCentralDriver(*type)->Connect(aliasParams, params_);
}

void TDatabase::Close() {
  if (!Connected()) return;
  const std::vector<TDataSet*> dataSets = dataSets_;
  // Detail tables first: an open detail reopens (empty) when its master
  // closes, which would query the connection that is going away and fail
  // the close when that connection is broken.
  for (auto* d : dataSets)
    for (auto* t : std::vector<TTable*>(d->details_))
      if (t->Database() == this) t->Close();
  for (auto* d : dataSets) d->Close();
  connection_.reset();
}

CentralConnection& TDatabase::Connection() {
  Open();
  return *connection_;
}

// ------------------------------------------------------------------- TDataSet

TDataSet::~TDataSet() {
  cursor_.reset();
  for (auto* t : std::vector<TTable*>(details_)) t->SetMasterSource(nullptr);
  SetDatabase(nullptr);
}

void TDataSet::SetDatabase(TDatabase* database) {
  if (database == database_) return;
  Close();
  if (database_) std::erase(database_->dataSets_, this);
  database_ = database;
  if (database_) database_->dataSets_.push_back(this);
}

void TDataSet::Open() {
  if (Active()) {
    // An open dataset stays as it is, unless its text was replaced meanwhile:
    // then the new text runs, as if replacing it had closed the dataset.
    if (SelectText() == openedText_) return;
    Close();
  }
  if (!database_) throw EDatabaseError("Dataset has no database");
  std::string text = SelectText();
  cursor_ = database_->Connection().OpenQuery(text, SelectParams());
  openedText_ = std::move(text);
  empty_ = cursor_->Eof();
  Notify();
}

void TDataSet::Close() {
  if (!Active()) return;
  cursor_.reset();
  Notify();
}

bool TDataSet::Eof() const { return !cursor_ || cursor_->Eof(); }

void TDataSet::Next() {
  if (!cursor_) throw EDatabaseError("Dataset not open");
  if (cursor_->Eof()) return;
  cursor_->Next();
  // Moving past the last row sets Eof but leaves that row current, so the
  // followers stay on it.
  if (!cursor_->Eof()) Notify();
}

const std::vector<TField>& TDataSet::Fields() const {
  if (!cursor_) throw EDatabaseError("Dataset not open");
  return cursor_->Fields();
}

const TField* TDataSet::FindField(const std::string& name) const {
  for (const auto& f : Fields())
    if (text::SameText(f.FieldName(), name)) return &f;
  return nullptr;
}

const TField& TDataSet::FieldByName(const std::string& name) const {
  if (const TField* f = FindField(name)) return *f;
  throw EDatabaseError("Field '" + name + "' not found");
}

int TDataSet::AddObserver(Observer observer) {
  observers_.emplace_back(nextObserver_, std::move(observer));
  return nextObserver_++;
}

void TDataSet::RemoveObserver(int id) {
  std::erase_if(observers_, [id](const auto& o) { return o.first == id; });
}

void TDataSet::Notify() {
  const auto observers = observers_;  // an observer may add or remove observers
  for (const auto& [id, observer] : observers) observer();
}

// --------------------------------------------------------------------- TQuery

std::string TQuery::SelectText() const {
  std::string text;
  for (size_t i = 0; i < lines_.size(); ++i) text += (i ? "\r\n" : "") + lines_[i];
  return text;
}

void TQuery::ExecSQL() {
  if (!Database()) throw EDatabaseError("Dataset has no database");
  Close();
  Database()->Connection().Execute(SelectText());
}

// --------------------------------------------------------------------- TTable

TTable::~TTable() {
  Close();
  SetMasterSource(nullptr);
}

void TTable::SetMasterSource(TDataSet* master) {
  if (master == master_) return;
  if (master_) {
    master_->RemoveObserver(masterObserver_);
    std::erase(master_->details_, this);
  }
  master_ = master;
  masterObserver_ = 0;
  if (master_) {
    masterObserver_ = master_->AddObserver([this] { MasterChanged(); });
    master_->details_.push_back(this);
  }
}

void TTable::MasterChanged() {
  if (!Active()) return;
  Close();
  Open();
}

std::string TTable::SelectText() const {
  // The index fields match the master fields in order and sort the rows.
  const auto indexFields = SplitNames(indexFieldNames_);
  std::string sql = "select * from " + tableName_;
  if (master_) {
    const auto masters = SplitNames(masterFields_);
    if (indexFields.size() < masters.size())
      throw EDatabaseError("Table " + tableName_ + " has fewer index fields than master fields");
    for (size_t i = 0; i < masters.size(); ++i) sql += (i ? " and " : " where ") + indexFields[i] + " = ?";
    // A closed master, or one with an empty result, has no current row: no rows here.
    if (!master_->HasRow()) sql += masters.empty() ? " where 1 = 0" : " and 1 = 0";
  }
  for (size_t i = 0; i < indexFields.size(); ++i) sql += (i ? ", " : " order by ") + indexFields[i];
  return sql;
}

std::vector<std::optional<std::string>> TTable::SelectParams() const {
  std::vector<std::optional<std::string>> params;
  if (!master_) return params;
  for (const auto& name : SplitNames(masterFields_)) {
    if (!master_->HasRow()) {
      params.push_back(std::nullopt);
      continue;
    }
    const TField& f = master_->FieldByName(name);
    params.push_back(f.IsNull() ? std::nullopt : std::optional<std::string>(f.AsString()));
  }
  return params;
}
