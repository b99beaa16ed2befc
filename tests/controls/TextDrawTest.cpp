/*
 * Checks FormatText and DrawFormattedText: how prefixes, line breaks, wrapping and tab expansion
 * split a string into lines, where each line is placed for the alignment flags, how DT_CALCRECT
 * measures, and how end and path ellipses shorten a line. Expected positions and widths are
 * computed with QFontMetrics of the same non-antialiased font.
 */
#include <gtest/gtest.h>

#include <QFontMetrics>

#include "controls/TextDraw.h"
#include "tests/controls/Render.h"

namespace {

QFont TestFont() { return controls_test::SharpFont(20).ToQFont(); }

// Reduces the result to its line texts, so a case can be compared with a single vector.
std::vector<QString> Texts(const FormattedText& f) {
  std::vector<QString> out;
  for (const FormattedLine& line : f.lines) out.push_back(line.text);
  return out;
}

}  // namespace

TEST(TextDrawTest, PrefixesLineBreaksAndWrapping) {
  const QFontMetrics fm(TestFont());
  // One pixel wider than the first two words, so wrapping must break before the third.
  const int fitsTwoWords = fm.horizontalAdvance(QStringLiteral("aaa bbb")) + 1;
  const struct {
    const char* text;
    unsigned flags;
    int width;
    std::vector<QString> lines;
    int underline;  // in the first line
  } cases[] = {
      {"&Sair", 0, 500, {"Sair"}, 0},
      {"&Sair", DT_NOPREFIX, 500, {"&Sair"}, -1},
      {"A&&B", 0, 500, {"A&B"}, -1},
      {"Con&t.", 0, 500, {"Cont."}, 3},
      {"A\r\nB\nC\rD", 0, 500, {"A", "B", "C", "D"}, -1},
      {"A\r\nB", DT_SINGLELINE | DT_WORDBREAK, 500, {"AB"}, -1},
      {"aaa bbb ccc", DT_WORDBREAK, fitsTwoWords, {"aaa bbb", "ccc"}, -1},
      {"aaa bbb ccc", 0, fitsTwoWords, {"aaa bbb ccc"}, -1},
      {"aaa bbb   ", DT_WORDBREAK, fitsTwoWords, {"aaa bbb"}, -1},
      {"palavralonga x", DT_WORDBREAK, 10, {"palavralonga", "x"}, -1},
      {"a\tb", DT_EXPANDTABS, 500, {"a       b"}, -1},
  };
  // In these cases an ampersand marks the next character as underlined, with its index counted in
  // the resulting text. A doubled ampersand gives a literal one, and DT_NOPREFIX keeps the text
  // unchanged. Trailing spaces are dropped at a wrap, and a word longer than the width stays whole
  // on its own line.
  for (const auto& c : cases) {
    FormattedText f = FormatText(TestFont(), QString::fromUtf8(c.text), QRect(0, 0, c.width, 200), c.flags);
    EXPECT_EQ(Texts(f), c.lines) << c.text;
    ASSERT_FALSE(f.lines.empty());
    EXPECT_EQ(f.lines[0].underlineIndex, c.underline) << c.text;
  }
}

TEST(TextDrawTest, PlacementAndMeasuring) {
  const QFont font = TestFont();
  const QFontMetrics fm(font);
  const int h = fm.height(), w = fm.horizontalAdvance(QStringLiteral("Texto"));
  const QRect rect(10, 20, 200, 100);
  const struct {
    unsigned flags;
    QPoint topLeft;
  } cases[] = {
      {DT_LEFT, {10, 20}},
      {DT_CENTER, {10 + (200 - w) / 2, 20}},
      {DT_RIGHT, {210 - w, 20}},
      {DT_SINGLELINE | DT_VCENTER, {10, 20 + (100 - h) / 2}},
      {DT_SINGLELINE | DT_BOTTOM, {10, 120 - h}},
      {DT_VCENTER | DT_BOTTOM, {10, 20}},  // without DT_SINGLELINE both are ignored
  };
  for (const auto& c : cases) {
    FormattedText f = FormatText(font, QStringLiteral("Texto"), rect, c.flags);
    ASSERT_EQ(f.lines.size(), 1u);
    EXPECT_EQ(f.lines[0].topLeft, c.topLeft) << c.flags;
  }

  QRect measured = rect;
  // DT_CALCRECT writes the text's extent back into the rectangle while keeping its top-left
  // corner: two lines of height h, and as wide as the wider line, "Texto".
  DrawFormattedText(nullptr, font, QStringLiteral("Um\nTexto"), measured, DT_CALCRECT);
  EXPECT_EQ(measured, QRect(10, 20, w, 2 * h));
}

TEST(TextDrawTest, EllipsesShortenTextToTheRectangle) {
  const QFont font = TestFont();
  const QFontMetrics fm(font);
  const QString path = QStringLiteral("C:\\Arquivos de Programas\\Quorvan\\Tarmelo\\atualiza_tarmelo.exe");
  const int width = fm.horizontalAdvance(QStringLiteral("C:\\Arquivos...\\atualiza_tarmelo.exe"));

  FormattedText end = FormatText(font, path, QRect(0, 0, width, 50), DT_END_ELLIPSIS);
  ASSERT_EQ(end.lines.size(), 1u);
  EXPECT_TRUE(end.lines[0].text.endsWith(QStringLiteral("..."))) << end.lines[0].text.toStdString();
  EXPECT_TRUE(path.startsWith(end.lines[0].text.chopped(3)));
  EXPECT_LE(end.lines[0].width, width);

  FormattedText middle = FormatText(font, path, QRect(0, 0, width, 50), DT_PATH_ELLIPSIS);
  ASSERT_EQ(middle.lines.size(), 1u);
  // The path ellipsis keeps the drive and first folder plus the file name and replaces the folders
  // between them. The width was measured from exactly this string, so it is the longest result
  // that fits.
  EXPECT_EQ(middle.lines[0].text, QStringLiteral("C:\\Arquivos...\\atualiza_tarmelo.exe"));

  // Text that fits is left alone; text without a folder ends in the ellipsis.
  EXPECT_EQ(FormatText(font, QStringLiteral("curto"), QRect(0, 0, 500, 50), DT_PATH_ELLIPSIS).lines[0].text,
            QStringLiteral("curto"));
  QString word = FormatText(font, QStringLiteral("semnenhumabarra"), QRect(0, 0, 60, 50), DT_PATH_ELLIPSIS)
                     .lines[0]
                     .text;
  EXPECT_TRUE(word.endsWith(QStringLiteral("..."))) << word.toStdString();
}
