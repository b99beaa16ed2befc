#pragma once
// A read-only memo that shows one field of a dataset's current row as lines,
// and follows the dataset as it opens, moves and closes (empty while the
// dataset is closed or has no row).

#include <QPlainTextEdit>
#include <string>
#include <vector>

class TDataSet;

class TDBMemo : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit TDBMemo(QWidget* parent = nullptr);
  ~TDBMemo() override;

  // The dataset to follow; nullptr detaches. The dataset must outlive the
  // memo or be detached first.
  void SetDataSource(TDataSet* dataSet);
  TDataSet* DataSource() const { return dataSet_; }
  void SetDataField(const std::string& field);
  const std::string& DataField() const { return field_; }

  // The field's text split at CR LF, LF or CR, as stored (single-byte
  // Windows-1252); a final line break adds no empty line.
  const std::vector<std::string>& Lines() const { return lines_; }

  static std::vector<std::string> SplitLines(const std::string& text);

 private:
  void Refresh();

  TDataSet* dataSet_ = nullptr;
  int observer_ = 0;
  std::string field_;
  std::vector<std::string> lines_;
};
