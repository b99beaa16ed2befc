#include "controls/TextDraw.h"

#include <QFontMetrics>
#include <algorithm>

namespace {

const QString kEllipsis = QStringLiteral("...");

// A piece of the text with the accelerator position inside it (or -1).
struct Piece {
  QString text;
  int underline = -1;
};

// Removes accelerator prefixes: "&&" is a literal "&", "&x" draws x marked as
// the accelerator, a lone "&" at the end is dropped. Returns the position of
// the marked character in the result.
Piece StripPrefixes(const QString& text) {
  Piece out;
  out.text.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] != QLatin1Char('&')) {
      out.text += text[i];
      continue;
    }
    if (i + 1 >= text.size()) break;
    ++i;
    if (text[i] != QLatin1Char('&') && out.underline < 0) out.underline = int(out.text.size());
    out.text += text[i];
  }
  return out;
}

// Expands tabs to the next multiple of eight character columns, counted from
// the start of the line, moving the accelerator position with the text.
Piece ExpandTabs(const Piece& in) {
  Piece out;
  int column = 0;
  for (qsizetype i = 0; i < in.text.size(); ++i) {
    if (i == in.underline) out.underline = int(out.text.size());
    QChar c = in.text[i];
    if (c == QLatin1Char('\t')) {
      int spaces = 8 - column % 8;
      out.text += QString(spaces, QLatin1Char(' '));
      column += spaces;
    } else {
      out.text += c;
      column = (c == QLatin1Char('\n') || c == QLatin1Char('\r')) ? 0 : column + 1;
    }
  }
  return out;
}

bool IsBreak(QChar c) { return c == QLatin1Char('\r') || c == QLatin1Char('\n'); }

// Splits at CR LF, CR or LF, keeping each paragraph's accelerator position.
std::vector<Piece> SplitParagraphs(const Piece& in) {
  std::vector<Piece> out(1);
  for (qsizetype i = 0; i < in.text.size(); ++i) {
    QChar c = in.text[i];
    if (IsBreak(c)) {
      if (c == QLatin1Char('\r') && i + 1 < in.text.size() && in.text[i + 1] == QLatin1Char('\n')) ++i;
      out.emplace_back();
      continue;
    }
    if (i == in.underline) out.back().underline = int(out.back().text.size());
    out.back().text += c;
  }
  return out;
}

// Breaks one paragraph between words so that each line fits `width` where it
// can; a word wider than the line stays whole on a line of its own. Blanks at
// a break are dropped.
std::vector<Piece> WrapParagraph(const Piece& para, const QFontMetrics& fm, int width) {
  std::vector<Piece> lines;
  const QString& t = para.text;
  qsizetype start = 0;
  while (true) {
    // Take runs of blanks-then-word while the line still fits; the first run
    // of a line is always taken.
    qsizetype end = start;
    qsizetype pos = start;
    while (pos < t.size()) {
      qsizetype wordStart = pos;
      while (wordStart < t.size() && t[wordStart] == QLatin1Char(' ')) ++wordStart;
      qsizetype wordEnd = wordStart;
      while (wordEnd < t.size() && t[wordEnd] != QLatin1Char(' ')) ++wordEnd;
      if (end > start && fm.horizontalAdvance(t.mid(start, wordEnd - start)) > width) break;
      end = pos = wordEnd;
    }
    Piece line;
    line.text = t.mid(start, end - start);
    if (para.underline >= start && para.underline < end) line.underline = int(para.underline - start);
    lines.push_back(line);
    if (pos >= t.size()) break;
    while (pos < t.size() && t[pos] == QLatin1Char(' ')) ++pos;  // blanks at the break
    if (pos >= t.size()) break;
    start = pos;
  }
  return lines;
}

// The longest start of `head` that fits `width` with "..." and `tail` after
// it (all of "..." and `tail` when not even one character fits).
QString ShortenHead(const QString& head, const QString& tail, const QFontMetrics& fm, int width) {
  qsizetype keep = head.size();
  while (keep > 0 && fm.horizontalAdvance(head.left(keep) + kEllipsis + tail) > width) --keep;
  return head.left(keep) + kEllipsis + tail;
}

// Shortens `line` to fit `width`, ending in "...".
QString EndEllipsis(const QString& line, const QFontMetrics& fm, int width) {
  if (fm.horizontalAdvance(line) <= width) return line;
  return ShortenHead(line, QString(), fm, width);
}

// Shortens a path to fit `width` by replacing part of its middle with "...",
// keeping the last component (from its "\" or "/") whole.
QString PathEllipsis(const QString& line, const QFontMetrics& fm, int width) {
  if (fm.horizontalAdvance(line) <= width) return line;
  qsizetype sep = std::max(line.lastIndexOf(QLatin1Char('\\')), line.lastIndexOf(QLatin1Char('/')));
  if (sep < 0) return EndEllipsis(line, fm, width);
  return ShortenHead(line.left(sep), line.mid(sep), fm, width);
}

}  // namespace

FormattedText FormatText(const QFont& font, const QString& text, const QRect& rect, unsigned flags) {
  QFontMetrics fm(font);
  const int lineHeight = fm.height();

  Piece whole = (flags & DT_NOPREFIX) ? Piece{text, -1} : StripPrefixes(text);
  if (flags & DT_EXPANDTABS) whole = ExpandTabs(whole);

  std::vector<Piece> lines;
  if (flags & DT_SINGLELINE) {
    // One line: CR and LF do not break it and are not drawn.
    Piece single;
    for (qsizetype i = 0; i < whole.text.size(); ++i) {
      if (i == whole.underline) single.underline = int(single.text.size());
      if (!IsBreak(whole.text[i])) single.text += whole.text[i];
    }
    lines.push_back(single);
  } else {
    for (const Piece& para : SplitParagraphs(whole)) {
      if (flags & DT_WORDBREAK) {
        for (Piece& line : WrapParagraph(para, fm, rect.width())) lines.push_back(std::move(line));
      } else {
        lines.push_back(para);
      }
    }
  }

  FormattedText out;
  const int n = int(lines.size());
  int top = rect.top();
  if (flags & DT_SINGLELINE) {
    if (flags & DT_BOTTOM)
      top = rect.top() + rect.height() - lineHeight;
    else if (flags & DT_VCENTER)
      top = rect.top() + (rect.height() - lineHeight) / 2;
  }
  int widest = 0;
  for (int k = 0; k < n; ++k) {
    FormattedLine line;
    line.text = lines[k].text;
    line.underlineIndex = lines[k].underline;
    if (flags & DT_END_ELLIPSIS)
      line.text = EndEllipsis(line.text, fm, rect.width());
    else if (flags & DT_PATH_ELLIPSIS)
      line.text = PathEllipsis(line.text, fm, rect.width());
    if (line.text != lines[k].text) line.underlineIndex = -1;
    line.width = fm.horizontalAdvance(line.text);
    int left = rect.left();
    if (flags & DT_CENTER)
      left = rect.left() + (rect.width() - line.width) / 2;
    else if (flags & DT_RIGHT)
      left = rect.left() + rect.width() - line.width;
    line.topLeft = QPoint(left, top + k * lineHeight);
    widest = std::max(widest, line.width);
    out.lines.push_back(line);
  }
  out.bounds = QRect(rect.left(), rect.top(), widest, n * lineHeight);
  return out;
}

void DrawFormattedText(QPainter* painter, const QFont& font, const QString& text, QRect& rect,
                       unsigned flags) {
  FormattedText layout = FormatText(font, text, rect, flags);
  if (flags & DT_CALCRECT) {
    rect = layout.bounds;
    return;
  }
  if (!painter) return;
  QFontMetrics fm(font);
  painter->save();
  if (!(flags & DT_NOCLIP)) painter->setClipRect(rect, Qt::IntersectClip);
  painter->setFont(font);
  for (const FormattedLine& line : layout.lines) {
    painter->drawText(QPoint(line.topLeft.x(), line.topLeft.y() + fm.ascent()), line.text);
    if (line.underlineIndex >= 0 && line.underlineIndex < line.text.size()) {
      // The accelerator's underline, as thick as the font's own.
      int x = line.topLeft.x() + fm.horizontalAdvance(line.text.left(line.underlineIndex));
      int w = fm.horizontalAdvance(line.text.mid(line.underlineIndex, 1));
      int y = line.topLeft.y() + fm.ascent() + fm.underlinePos();
      painter->fillRect(QRect(x, y, w, std::max(1, fm.lineWidth())), painter->pen().color());
    }
  }
  painter->restore();
}
