/*
 * Checks the colour helpers and the coloured-markup drawing of TmyLabel3D. The helpers darken and
 * lighten colour channels and read colour names and $-prefixed hexadecimal values. The label
 * measures each line of markup with its <b> and <c:colour> tags and draws it in several passes.
 * Drawing tests render a label into an image and look only at which colours appear and at the box
 * around one colour's pixels, so each pass is given a colour of its own.
 */
#include <gtest/gtest.h>

#include <QFontMetrics>

#include "controls/ColoredText.h"
#include "controls/Label3D.h"
#include "tests/controls/Render.h"

using controls_test::At;
using controls_test::Colours;
using controls_test::InkBox;
using controls_test::Render;
using controls_test::SharpFont;

namespace {

constexpr TColor kBackground = clWhite;
constexpr TColor kFace = clBlack;

// A 300 by 100 transparent label with colour markup on, and shadow, highlight and border colours
// that differ from each other and from the face, so a pixel's colour tells which pass drew it.
std::unique_ptr<TmyLabel3D> MakeColoredLabel(const QString& caption, TTextStyle style = tsNone,
                                             int shift = 1) {
  auto label = std::make_unique<TmyLabel3D>();
  label->SetAutoSize(false);
  label->resize(300, 100);
  label->SetTransparent(true);
  label->SetFont(SharpFont(30, kFace));
  label->SetColored(true);
  label->SetTextStyle(style);
  label->SetShift(shift);
  label->SetBorderColor(clRed);
  label->SetShadowColor(RGBColor(0, 0, 200));
  label->SetHighlightColor(RGBColor(200, 200, 0));
  label->SetCaption(caption);
  return label;
}

}  // namespace

// The darkened values fit a tenth of the channel with halves to even: 255 gives 26 from 25.5, 25
// gives 2 from 2.5, and 5 gives 0 from 0.5.
TEST(ColourAdjustTest, DarkenAndLightenRoundHalvesToEven) {
  const struct {
    int channel, darkened, lightened;
  } cases[] = {{255, 26, 255}, {25, 2, 232}, {0, 0, 230}, {100, 10, 240}, {128, 13, 243}, {5, 0, 230}};
  for (const auto& c : cases) {
    EXPECT_EQ(DarkenColour(RGBColor(c.channel, 0, 0), 10), RGBColor(c.darkened, 0, 0)) << c.channel;
    // Lightening also moves the zero channels, to 230 each.
    EXPECT_EQ(LightenColour(RGBColor(0, c.channel, 0), 10), RGBColor(230, c.lightened, 230)) << c.channel;
  }
  // clGreen's green channel of 128 darkens to 13, which is 0x0D.
  EXPECT_EQ(DarkenColour(clGreen, 10), 0x000D00);
}

TEST(ColourNameTest, TableNamesAndHexValues) {
  // Names are matched without regard to case; an unknown name gives no value.
  EXPECT_EQ(IdentToColor(QStringLiteral("clRed")), clRed);
  EXPECT_EQ(IdentToColor(QStringLiteral("CLBTNFACE")), clBtnFace);
  EXPECT_EQ(IdentToColor(QStringLiteral("clMenuBar")), clMenuBar);
  EXPECT_EQ(IdentToColor(QStringLiteral("clNada")), std::nullopt);
  EXPECT_EQ(StringToColor(QStringLiteral("$00FF00")), clLime);
  // Values are $00BBGGRR, so $00FF00 is clLime; an FF high byte gives the system colour clBtnFace;
  // a bare $, a non-hex digit and nine digits give no value.
  EXPECT_EQ(StringToColor(QStringLiteral("$FF00000F")), clBtnFace);
  EXPECT_EQ(StringToColor(QStringLiteral("$")), std::nullopt);
  EXPECT_EQ(StringToColor(QStringLiteral("$12G")), std::nullopt);
  EXPECT_EQ(StringToColor(QStringLiteral("$123456789")), std::nullopt);
}

// Widths are the pieces' widths in their own fonts plus 2 pixels each side.
TEST(ColoredTextTest, LineWidthsFollowTheTags) {
  TmyLabel3D label;
  label.SetFont(SharpFont(30, kFace, 0));
  const QFontMetrics plain(label.Font().ToQFont());
  TFont boldFont = label.Font();
  boldFont.SetStyle(fsBold);
  const QFontMetrics bold(boldFont.ToQFont());
  auto w = [&](const char* s) { return plain.horizontalAdvance(QString::fromUtf8(s)); };

  // Only <b>, <B>, <c:...> and </c> count as tags; any other text with angle brackets is measured
  // as written, and the empty line is just the 4 pixels of padding.
  const struct {
    const char* line;
    int width;
  } cases[] = {
      {"Total: <b>12</b> itens",
       w("Total: ") + bold.horizontalAdvance(QStringLiteral("12")) + w(" itens") + 4},
      {"Total: <B>12</B> itens",
       w("Total: ") + bold.horizontalAdvance(QStringLiteral("12")) + w(" itens") + 4},
      {"a<x>b", w("a<x>b") + 4},
      {"a < b", w("a < b") + 4},
      {"<cor>", w("<cor>") + 4},
      {"<c:Green>ok</c> feito", w("ok") + w(" feito") + 4},
      {"ab<c:Red", w("ab") + 4},  // a colour tag without ">" takes the rest of the line
      {"", 4},
  };
  for (const auto& c : cases)
    EXPECT_EQ(label.MeasureColoredLine(QString::fromUtf8(c.line)), c.width) << c.line;

  // A bold tag left open does not carry over to the next line.
  label.MeasureColoredLine(QStringLiteral("<b>12"));
  EXPECT_EQ(label.MeasureColoredLine(QStringLiteral("12")), w("12") + 4);
}

TEST(ColoredTextTest, ColourTagsInTheFacePass) {
  const struct {
    const char* caption;
    TColor ink;
  } cases[] = {
      {"<c:Nada>texto", kFace},   // unknown name: colour unchanged
      {"<c:>texto", kFace},       // empty name
      {"<c:$zz>texto", kFace},    // bad hexadecimal
      {"<c:$00FF00>ok", clLime},  // hexadecimal, $00BBGGRR
      {"<C:red>ok", clRed},       // names without regard to case
  };
  for (const auto& c : cases) {
    auto label = MakeColoredLabel(QString::fromUtf8(c.caption));
    // Colours gives the set of pixel colours, so equality means the text drew in exactly one ink
    // besides the background.
    EXPECT_EQ(Colours(Render(*label)), (std::set<TColor>{kBackground, c.ink})) << c.caption;
  }

  // "ok" in green, as written, then " feito" in the pass colour after "</c>".
  auto label = MakeColoredLabel(QStringLiteral("<c:Green>ok</c> feito"));
  QImage image = Render(*label);
  EXPECT_EQ(Colours(image), (std::set<TColor>{kBackground, clGreen, kFace}));
  QRect green = InkBox(image, [](TColor c) { return c == clGreen; });
  QRect black = InkBox(image, [](TColor c) { return c == kFace; });
  // The green ink lies wholly left of the black ink, so the colour changes at </c> and not before.
  EXPECT_LT(green.right(), black.left());
}

// Shadow passes darken tag colours and highlight passes lighten them; text
// outside a colour tag takes the pass colour.
TEST(ColoredTextTest, PassesDarkenAndLightenTagColours) {
  const TColor shadow = RGBColor(0, 0, 200), highlight = RGBColor(200, 200, 0);
  auto label = MakeColoredLabel(QStringLiteral("<c:Green>ok</c> feito"), tsLightRaised, 3);
  std::set<TColor> colours = Colours(Render(*label));
  // With tsLightRaised and shift 3 the set adds green darkened to 0x000D00 and lightened to (230,
  // 243, 230), plus the plain shadow and highlight colours for the untagged text.
  EXPECT_EQ(colours, (std::set<TColor>{kBackground, clGreen, kFace, 0x000D00, RGBColor(230, 243, 230), shadow,
                                       highlight}));

  auto raised = MakeColoredLabel(QStringLiteral("<c:Green>ok</c> feito"), tsRaised, 3);
  // tsRaised instead adds only the darkened green and the red border colour, with no lightened
  // colours.
  EXPECT_EQ(Colours(Render(*raised)), (std::set<TColor>{kBackground, clGreen, kFace, 0x000D00, clRed}));
}

TEST(ColoredTextTest, LinesAreLaidOutByLayout) {
  const int h = QFontMetrics(SharpFont(30).ToQFont()).height();
  const struct {
    TTextLayout layout;
    int firstTop;  // top of the first of two lines
  } cases[] = {{tlTop, 0}, {tlCenter, (100 - 2 * h) / 2}, {tlBottom, 100 - 2 * h}};
  for (const auto& c : cases) {
    // The \r\n splits the caption into two lines, each with its own colour tag.
    auto label = MakeColoredLabel(QStringLiteral("<c:Red>A\r\n<c:Blue>B"));
    label->SetLayout(c.layout);
    QImage image = Render(*label);
    QRect a = InkBox(image, [](TColor x) { return x == clRed; });
    QRect b = InkBox(image, [](TColor x) { return x == clBlue; });
    ASSERT_FALSE(a.isNull() || b.isNull()) << int(c.layout);
    EXPECT_GE(a.top(), c.firstTop) << int(c.layout);
    EXPECT_LT(a.bottom(), c.firstTop + h) << int(c.layout);
    EXPECT_GE(b.top(), c.firstTop + h) << int(c.layout);
    EXPECT_LT(b.bottom(), c.firstTop + 2 * h) << int(c.layout);
  }

  // Alignment places each line by its own measured width.
  auto right = MakeColoredLabel(QStringLiteral("<c:Red>A"));
  right->SetAlignment(taRightJustify);
  int w = right->MeasureColoredLine(QStringLiteral("<c:Red>A"));
  QRect ink = InkBox(Render(*right), [](TColor x) { return x == clRed; });
  // w includes 2 pixels of padding on each side, so right-justified ink starts no further left
  // than w - 2 from the right edge and stops 2 pixels short of it.
  EXPECT_GE(ink.left(), 300 - w + 2);
  EXPECT_LE(ink.right(), 300 - 2);
}

TEST(ColoredTextTest, AutoSizeMeasuresTheMarkupWithoutDrawing) {
  auto label = MakeColoredLabel(QStringLiteral("<b>um</b>\ndois tres"));
  label->SetAutoSize(true);
  const int h = QFontMetrics(label->Font().ToQFont()).height();
  // A bare \n also starts a new line; the width is that of the wider line, dois tres, and the
  // height is two font lines.
  EXPECT_EQ(label->size(), QSize(label->MeasureColoredLine(QStringLiteral("dois tres")), 2 * h));
}
