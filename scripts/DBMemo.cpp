#include "scripts/DBMemo.h"

#include "platform/ui/UiText.h"
#include "scripts/CentralDatabase.h"

TDBMemo::TDBMemo(QWidget* parent) : QPlainTextEdit(parent) { setReadOnly(true); }

TDBMemo::~TDBMemo() { SetDataSource(nullptr); }

void TDBMemo::SetDataSource(TDataSet* dataSet) {
  if (dataSet == dataSet_) return;
  if (dataSet_) dataSet_->RemoveObserver(observer_);
  dataSet_ = dataSet;
  observer_ = dataSet_ ? dataSet_->AddObserver([this] { Refresh(); }) : 0;
  Refresh();
}

void TDBMemo::SetDataField(const std::string& field) {
  field_ = field;
  Refresh();
}

void TDBMemo::Refresh() {
  lines_.clear();
  // An empty result reads as NULL: no lines.
  if (dataSet_ && dataSet_->Active() && !field_.empty())
    lines_ = SplitLines(dataSet_->FieldByName(field_).AsString());
  QString shown;
  for (size_t i = 0; i < lines_.size(); ++i)
    shown += (i ? QStringLiteral("\n") : QString()) + ui::FromNative(lines_[i]);
  setPlainText(shown);
}

std::vector<std::string> TDBMemo::SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
  }
  return lines;
}
