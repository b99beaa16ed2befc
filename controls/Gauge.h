#pragma once
// A horizontal percentage gauge: a sunken box filled from the left in the
// foreground colour up to Progress of MaxValue, with the percentage written
// in the middle.

#include <QColor>
#include <QWidget>

namespace ui {

class Gauge : public QWidget {
  Q_OBJECT

 public:
  explicit Gauge(QWidget* parent = nullptr);

  int Progress() const { return progress_; }
  void SetProgress(int value);
  int MaxValue() const { return max_; }
  void SetMaxValue(int value);
  QColor ForeColor() const { return fore_; }
  void SetForeColor(const QColor& color);
  QColor BackColor() const { return back_; }
  void SetBackColor(const QColor& color);
  // Whole percent shown, 0 when MaxValue is not above 0.
  int PercentDone() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int progress_ = 0;
  int max_ = 100;
  QColor fore_ = Qt::black;
  QColor back_ = Qt::white;
};

}  // namespace ui
