/*
 * Builds the fonts and plain labels the windows draw with. MakeFont registers the face substitutes
 * before making any font, so a face missing here is drawn with a close one. SetTextColor and
 * SetBackground each change a copy of the widget's palette and set it back. PlainLabel combines
 * font, colour, position and a text-sized geometry in one label, and SetCaption resizes that label
 * whenever its text changes.
 */
#include "platform/ui/Fonts.h"

#include <QLabel>
#include <QPalette>
#include <QWidget>

namespace ui {

void InstallFontSubstitutes() {
  // A function-local static initialised by a lambda runs the registrations once, so repeated
  // MakeFont calls add no duplicate substitutes.
  static const bool installed = [] {
    // The same choices as the owner-drawn controls make, so every window
    // draws a face name with the same substitute.
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")});
    QFont::insertSubstitutions(QStringLiteral("Arial"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("Verdana"),
                               {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")});
    QFont::insertSubstitutions(QStringLiteral("Courier New"),
                               {QStringLiteral("Liberation Mono"), QStringLiteral("DejaVu Sans Mono")});
    return true;
  }();
  (void)installed;
}

QFont MakeFont(const QString& face, int pixel_height, FontStyle style) {
  InstallFontSubstitutes();
  QFont font(face);
  font.setPixelSize(pixel_height);
  font.setBold(style.bold);
  font.setItalic(style.italic);
  font.setUnderline(style.underline);
  return font;
}

void SetTextColor(QWidget& widget, const QColor& color) {
  QPalette palette = widget.palette();
  // All three foreground roles are set because labels, buttons and edit fields each read a
  // different one.
  palette.setColor(QPalette::WindowText, color);
  palette.setColor(QPalette::ButtonText, color);
  palette.setColor(QPalette::Text, color);
  widget.setPalette(palette);
}

void SetBackground(QWidget& widget, const QColor& color) {
  QPalette palette = widget.palette();
  palette.setColor(QPalette::Window, color);
  widget.setPalette(palette);
  // Without auto-fill a plain QWidget does not paint its Window role, so the colour would not
  // show.
  widget.setAutoFillBackground(true);
}

QLabel* PlainLabel(QWidget* parent, QPoint topLeft, const QString& text, const QFont& font,
                   const QColor& color) {
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);
  label->setFont(font);
  SetTextColor(*label, color);
  label->setText(text);
  label->move(topLeft);
  label->adjustSize();  // a label takes the size of its text
  return label;
}

void SetCaption(QLabel& label, const QString& text) {
  label.setText(text);
  label.adjustSize();
}

}  // namespace ui
