#pragma once
// A status bar of fixed-width panels, each with one line of text. The last
// panel reaches to the right end of the bar, so its text is never cut short
// by the panel width.

#include <QString>
#include <QWidget>
#include <vector>

namespace ui {

class StatusBar : public QWidget {
  Q_OBJECT

 public:
  explicit StatusBar(QWidget* parent = nullptr);

  int AddPanel(int width, const QString& text = {});
  int PanelCount() const { return static_cast<int>(panels_.size()); }
  QString PanelText(int index) const;
  void SetPanelText(int index, const QString& text);  // out-of-range index: ignored

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  struct Panel {
    int width;
    QString text;
  };
  std::vector<Panel> panels_;
};

}  // namespace ui
