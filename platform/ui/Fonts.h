#pragma once
// Fonts as the windows name them: a face and a character height in pixels.
// Faces this system does not have are drawn with close ones (MS Sans Serif and
// Verdana with DejaVu Sans, Arial with Liberation Sans, Courier New with
// Liberation Mono), so the layouts keep their proportions. Also the colour
// helpers for widgets and the plain text label the windows build from them.

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QString>

class QLabel;
class QWidget;

namespace ui {

struct FontStyle {
  bool bold = false;
  bool italic = false;
  bool underline = false;
};

QFont MakeFont(const QString& face, int pixel_height, FontStyle style = {});
inline QFont MakeFont(const QString& face, int pixel_height, bool bold, bool italic = false) {
  return MakeFont(face, pixel_height, FontStyle{bold, italic, false});
}

// Registers the substitutes once; MakeFont does it on first use.
void InstallFontSubstitutes();

// Sets the text colour of a widget (its foreground roles).
void SetTextColor(QWidget& widget, const QColor& color);
// Gives a widget a solid background of `color`.
void SetBackground(QWidget& widget, const QColor& color);

// A label of `parent` with its top-left corner at `topLeft`, showing `text`
// as plain text in `font` and `color`, and taking the size of its text.
QLabel* PlainLabel(QWidget* parent, QPoint topLeft, const QString& text, const QFont& font,
                   const QColor& color);
// Replaces the text of such a label, which grows or shrinks with it (a label
// keeps the size it was given, so a longer text would be cut off).
void SetCaption(QLabel& label, const QString& text);

}  // namespace ui
