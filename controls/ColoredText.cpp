// The label's markup text: "<b>", "<i>", "<u>" and their closing tags switch
// the style, "<c:NAME>" sets the colour (a table name without its "cl", or
// "$BBGGRR"), "</c>" goes back to the pass colour. Anything else after a "<"
// is ordinary text. Example: "Total: <b>12</b> <c:Red>itens</c>".

#include "controls/ColoredText.h"

#include <QFontMetrics>
#include <QRegularExpression>
#include <algorithm>

#include "controls/Label3D.h"

namespace {

// round(numerator / denominator) for non-negative values, ties to the even
// neighbour.
int RoundHalfEven(int numerator, int denominator) {
  int q = numerator / denominator;
  int twice = 2 * (numerator % denominator);
  if (twice > denominator || (twice == denominator && (q % 2) != 0)) ++q;
  return q;
}

QStringList SplitLines(const QString& text) {
  static const QRegularExpression kBreak(QStringLiteral("\r\n|\r|\n"));
  return text.split(kBreak);
}

struct Tag {
  enum Kind { None, Style, StyleOff, ColourOff, Colour } kind = None;
  TFontStyle style = fsBold;
  qsizetype length = 0;  // characters after the "<" that the tag takes
  QString name;          // of a colour tag
};

// Recognises a tag right after the "<" at `at - 1`, without regard to case.
Tag ReadTag(const QString& line, qsizetype at) {
  static const struct {
    const char* text;
    Tag::Kind kind;
    TFontStyle style;
  } kSimple[] = {{"b>", Tag::Style, fsBold},      {"/b>", Tag::StyleOff, fsBold},
                 {"i>", Tag::Style, fsItalic},    {"/i>", Tag::StyleOff, fsItalic},
                 {"u>", Tag::Style, fsUnderline}, {"/u>", Tag::StyleOff, fsUnderline},
                 {"/c>", Tag::ColourOff, fsBold}};
  QStringView rest = QStringView(line).mid(at);
  Tag tag;
  for (const auto& simple : kSimple) {
    QLatin1String text(simple.text);
    if (rest.startsWith(text, Qt::CaseInsensitive)) {
      tag.kind = simple.kind;
      tag.style = simple.style;
      tag.length = text.size();
      return tag;
    }
  }
  if (rest.startsWith(QLatin1String("c:"), Qt::CaseInsensitive)) {
    // The name runs to the next ">", or to the end of the line without one.
    qsizetype close = rest.indexOf(QLatin1Char('>'), 2);
    qsizetype nameEnd = close < 0 ? rest.size() : close;
    tag.kind = Tag::Colour;
    tag.name = rest.mid(2, nameEnd - 2).toString();
    tag.length = close < 0 ? rest.size() : close + 1;
  }
  return tag;
}

std::optional<TColor> TagColour(const QString& name) {
  if (name.isEmpty()) return std::nullopt;
  if (name.startsWith(QLatin1Char('$'))) return StringToColor(name);
  return IdentToColor(QStringLiteral("cl") + name);
}

}  // namespace

TColor DarkenColour(TColor colour, int percent) {
  int rgb[3];
  for (int c = 0; c < 3; ++c) rgb[c] = std::min(255, RoundHalfEven(percent * ColorChannel(colour, c), 100));
  return RGBColor(rgb[0], rgb[1], rgb[2]);
}

TColor LightenColour(TColor colour, int percent) {
  // 255 - percent/100 * 255, kept exact by working in hundredths.
  const int lift = RoundHalfEven(25500 - percent * 255, 100);
  int rgb[3];
  for (int c = 0; c < 3; ++c)
    rgb[c] = std::min(255, RoundHalfEven(percent * ColorChannel(colour, c), 100) + lift);
  return RGBColor(rgb[0], rgb[1], rgb[2]);
}

void TmyLabel3D::DrawColoredText(QRect rect, TColor passColour, TagColourRule rule) {
  const int h = QFontMetrics(canvas_font_.ToQFont()).height();
  const QStringList lines = SplitLines(caption_);
  const int n = int(lines.size());
  const int rectHeight = rect.height();
  for (int k = 0; k < n; ++k) {
    QRect place = rect;
    int top = rect.top() + k * h;
    if (layout_ == tlCenter)
      top = rect.top() + (rectHeight - n * h) / 2 + k * h;
    else if (layout_ == tlBottom)
      top = rect.top() + rectHeight - (n - k) * h;
    int w = MeasureColoredLine(lines[k]);
    int left = rect.left();
    if (alignment_ == taRightJustify)
      left = rect.left() + rect.width() - w;
    else if (alignment_ == taCenter)
      left = rect.left() + (rect.width() - w) / 2;
    place.moveTo(left, top);
    RenderColoredLine(place, lines[k], passColour, rule);
  }
}

QSize TmyLabel3D::MeasureColoredText() {
  const QStringList lines = SplitLines(caption_);
  int widest = 0;
  for (const QString& line : lines) widest = std::max(widest, MeasureColoredLine(line));
  return QSize(widest, int(lines.size()) * QFontMetrics(canvas_font_.ToQFont()).height());
}

int TmyLabel3D::MeasureColoredLine(const QString& line) {
  // Outside a paint the canvas font is the label's font.
  if (!canvas_) canvas_font_ = font_;
  return WalkColoredLine(QRect(), line, canvas_font_.Color(), TagColourRule::AsWritten, false);
}

void TmyLabel3D::RenderColoredLine(QRect rect, const QString& line, TColor passColour, TagColourRule rule) {
  WalkColoredLine(rect, line, passColour, rule, canvas_ != nullptr);
}

int TmyLabel3D::WalkColoredLine(QRect rect, const QString& line, TColor passColour, TagColourRule rule,
                                bool draw) {
  // Each line starts from the canvas font as it was: a tag left open does not
  // carry over.
  struct Restore {
    TFont& font;
    TFontStyles style;
    TColor colour;
    ~Restore() {
      font.SetStyle(style);
      font.SetColor(colour);
    }
  } restore{canvas_font_, canvas_font_.Style(), canvas_font_.Color()};

  int x = rect.left() + 2;
  const int y = rect.top();
  QString pending;
  auto flush = [&] {
    if (pending.isEmpty()) return;
    if (draw) WriteText(x, y, pending);
    x += QFontMetrics(canvas_font_.ToQFont()).horizontalAdvance(pending);
    pending.clear();
  };

  for (qsizetype i = 0; i < line.size(); ++i) {
    if (line[i] == QLatin1Char('<')) {
      Tag tag = ReadTag(line, i + 1);
      if (tag.kind != Tag::None) {
        flush();
        switch (tag.kind) {
          case Tag::Style:
            canvas_font_.SetStyle(canvas_font_.Style() | tag.style);
            break;
          case Tag::StyleOff:
            canvas_font_.SetStyle(canvas_font_.Style() & ~unsigned(tag.style));
            break;
          case Tag::ColourOff:
            canvas_font_.SetColor(passColour);
            break;
          case Tag::Colour:
            if (std::optional<TColor> colour = TagColour(tag.name)) {
              // A system colour is taken at its current value before it is
              // darkened or lightened; its index is no channel value.
              if (rule == TagColourRule::Darkened)
                canvas_font_.SetColor(DarkenColour(ColorToRGB(*colour), 10));
              else if (rule == TagColourRule::Lightened)
                canvas_font_.SetColor(LightenColour(ColorToRGB(*colour), 10));
              else
                canvas_font_.SetColor(*colour);
            }
            break;
          case Tag::None:
            break;
        }
        i += tag.length;
        continue;
      }
    }
    pending += line[i];
  }
  flush();
  return x - rect.left() + 2;
}
