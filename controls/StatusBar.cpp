/*
 * Keeps a list of panels, each a width and a line of text, and paints them side by side as sunken
 * cells. AddPanel and SetPanelText change the list and schedule a repaint, and paintEvent lays the
 * cells out from left to right.
 */
#include "controls/StatusBar.h"

#include <QPainter>

namespace ui {

StatusBar::StatusBar(QWidget* parent) : QWidget(parent) {}

int StatusBar::AddPanel(int width, const QString& text) {
  panels_.push_back({width, text});
  update();
  // Index of the new panel; the first call returns 0.
  return PanelCount() - 1;
}

QString StatusBar::PanelText(int index) const {
  if (index < 0 || index >= PanelCount()) return {};
  return panels_[static_cast<size_t>(index)].text;
}

void StatusBar::SetPanelText(int index, const QString& text) {
  if (index < 0 || index >= PanelCount()) return;
  panels_[static_cast<size_t>(index)].text = text;
  update();
}

void StatusBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().color(QPalette::Window));
  int left = 0;
  for (size_t i = 0; i < panels_.size(); ++i) {
    const bool last = i + 1 == panels_.size();
    // The last panel ignores its stored width. Otherwise, width 100 starting at 0 ends at 99.
    const int right = last ? width() - 1 : left + panels_[i].width - 1;
    const QRect cell(left, 2, right - left, height() - 3);
    // Dark top and left edges with light bottom and right edges give the sunken look.
    p.setPen(palette().color(QPalette::Dark));
    p.drawLine(cell.topLeft(), cell.topRight());
    p.drawLine(cell.topLeft(), cell.bottomLeft());
    p.setPen(palette().color(QPalette::Light));
    p.drawLine(cell.bottomLeft(), cell.bottomRight());
    p.drawLine(cell.topRight(), cell.bottomRight());
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(cell.adjusted(3, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
               panels_[i].text);
    // The next cell starts three pixels past this one's right edge, so a right edge of 99 gives a
    // next left of 102.
    left = right + 3;
  }
}

}  // namespace ui
