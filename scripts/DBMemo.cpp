/*
 * Shows one field of the followed dataset's current row as lines in a read-only text box. Each
 * change of source or field, and each observer call from the dataset, rebuilds lines_ and the
 * shown text.
 */
#include "scripts/DBMemo.h"

#include "platform/Text.h"
#include "platform/ui/UiText.h"
#include "scripts/CentralDatabase.h"

TDBMemo::TDBMemo(QWidget* parent) : QPlainTextEdit(parent) { setReadOnly(true); }

// Detaching removes the observer, so the dataset no longer calls Refresh on a destroyed memo.
TDBMemo::~TDBMemo() { SetDataSource(nullptr); }

void TDBMemo::SetDataSource(TDataSet* dataSet) {
  // Returning early on the same dataset keeps the observer from being registered twice.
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
  // Lines are rejoined with LF only, e.g. "a\r\nb\r\n" gives lines {"a","b"} and shows "a\nb".
  for (size_t i = 0; i < lines_.size(); ++i)
    shown += (i ? QStringLiteral("\n") : QString()) + ui::FromNative(lines_[i]);
  setPlainText(shown);
}

std::vector<std::string> TDBMemo::SplitLines(const std::string& text) { return text::SplitLines(text); }
