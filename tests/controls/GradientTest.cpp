#include <gtest/gtest.h>

#include <QApplication>
#include <QPaintEvent>
#include <QPalette>
#include <climits>

#include "controls/NetGradient.h"
#include "tests/controls/Render.h"

using controls_test::At;
using controls_test::Render;

namespace {

// A gradient with no visible caption, W x 10 pixels.
std::unique_ptr<TNetGradient> MakeGradient(int width, int bands, TColor begin, TColor end,
                                           TFillDirection direction = fdLeftToRight) {
  auto g = std::make_unique<TNetGradient>();
  g->resize(width, 10);
  g->SetNumberOfColors(bands);
  g->SetBeginColor(begin);
  g->SetEndColor(end);
  g->SetFillDirection(direction);
  g->SetCaption(QStringLiteral(" "));
  return g;
}

int Red(TColor c) { return c & 0xFF; }
int Green(TColor c) { return (c >> 8) & 0xFF; }

}  // namespace

TEST(MulDivTest, RoundsHalvesAwayFromZero) {
  EXPECT_EQ(MulDiv(1, 906, 255), 4);
  EXPECT_EQ(MulDiv(2, 906, 255), 7);
  EXPECT_EQ(MulDiv(1, 1, 2), 1);
  EXPECT_EQ(MulDiv(1, -1, 2), -1);
  EXPECT_EQ(MulDiv(-3, 1, 2), -2);
  EXPECT_EQ(MulDiv(1, 112, 254), 0);
  EXPECT_EQ(MulDiv(2, 112, 254), 1);
  EXPECT_EQ(MulDiv(2000000000, 2000000000, 1000000000), -1);  // does not fit
  EXPECT_EQ(MulDiv(1, 2, 0), -1);
}

// The confirmation window's width: green runs 0..254 so each column's green is
// the index of the band that covers it.
TEST(GradientTest, BandEdgesAndChannelsOfTheWorkedExample) {
  const TColor begin = RGBColor(128, 0, 10), end = RGBColor(240, 254, 200);
  auto g = MakeGradient(906, 255, begin, end);
  QImage image = Render(*g);

  const struct {
    int column, band;
  } edges[] = {{0, 0}, {3, 0}, {4, 1}, {6, 1}, {7, 2}, {10, 2}, {11, 3}, {905, 254}};
  for (const auto& e : edges) EXPECT_EQ(Green(At(image, e.column, 5)), e.band) << "column " << e.column;

  EXPECT_EQ(At(image, 0, 0), begin);
  EXPECT_EQ(At(image, 905, 9), end);
  EXPECT_EQ(Red(At(image, 4, 0)), 128);  // band 1: 128 + MulDiv(1, 112, 254)
  EXPECT_EQ(Red(At(image, 7, 0)), 129);  // band 2: 128 + MulDiv(2, 112, 254)

  // Wider than it has bands: every band shows, 3 or 4 columns wide, in order.
  for (int x = 1; x < 906; ++x) {
    int step = Green(At(image, x, 5)) - Green(At(image, x - 1, 5));
    ASSERT_TRUE(step == 0 || step == 1) << "column " << x;
  }
}

TEST(GradientTest, BandColoursByCase) {
  const struct {
    const char* name;
    TColor begin, end;
    TFillDirection direction;
    int bands, width;
    std::vector<std::pair<int, TColor>> columns;
  } cases[] = {
      // The middle band's channels are S + MulDiv(1, +-1, 2): 0.5 rounds away from zero.
      {"half steps",
       RGBColor(100, 100, 0),
       RGBColor(101, 99, 0),
       fdLeftToRight,
       3,
       30,
       {{0, RGBColor(100, 100, 0)}, {15, RGBColor(101, 99, 0)}, {29, RGBColor(101, 99, 0)}}},
      {"one band", clRed, clBlue, fdLeftToRight, 1, 50, {{0, clRed}, {25, clRed}, {49, clRed}}},
      {"right to left", clRed, clBlue, fdRightToLeft, 255, 300, {{0, clBlue}, {299, clRed}}},
      {"equal colours",
       clOlive,
       clOlive,
       fdLeftToRight,
       255,
       300,
       {{0, clOlive}, {150, clOlive}, {299, clOlive}}},
      // Narrower than its bands: bands 0 and 254 are empty; column 0 shows band 1 and
      // column 99 band 253, each in its own computed colour.
      {"narrower than bands",
       RGBColor(0, 0, 0),
       RGBColor(127, 254, 0),
       fdLeftToRight,
       255,
       100,
       {{0, RGBColor(1, 1, 0)}, {99, RGBColor(127, 253, 0)}}},
  };
  for (const auto& c : cases) {
    auto g = MakeGradient(c.width, c.bands, c.begin, c.end, c.direction);
    QImage image = Render(*g);
    for (const auto& [column, colour] : c.columns)
      EXPECT_EQ(At(image, column, 3), colour) << c.name << ", column " << column;
  }
}

TEST(GradientTest, SystemColoursAreTakenFromThePaletteWhenDrawing) {
  const QPalette saved = QApplication::palette();
  auto g = MakeGradient(40, 255, clBtnFace, clBtnFace);

  for (QColor face : {QColor(10, 20, 30), QColor(200, 100, 50)}) {
    QPalette palette = saved;
    palette.setColor(QPalette::Button, face);
    QApplication::setPalette(palette);
    EXPECT_EQ(At(Render(*g), 20, 5), FromQColor(face));
  }
  QApplication::setPalette(saved);
}

// The notice window: a 914-pixel gradient shifted 88 left and 344 up in an
// 826 x 266 window shows the gradient's columns from 88 on.
TEST(GradientTest, ControlLargerThanItsWindowShowsItsOwnBandLayout) {
  QWidget window;
  window.resize(826, 266);
  auto* g = new TNetGradient(&window);
  g->setGeometry(-88, -344, 914, 610);
  g->SetBeginColor(clMaroon);
  g->SetEndColor(RGBColor(240, 240, 240));
  g->SetCaption(QStringLiteral(" "));

  QImage whole = g->RenderGradient();
  QImage shown = Render(window);
  for (int x : {0, 1, 100, 413, 825}) EXPECT_EQ(At(shown, x, 0), At(whole, x + 88, 344)) << "column " << x;
  EXPECT_EQ(At(shown, 825, 265), At(whole, 913, 609));
}

TEST(GradientTest, CaptionIsWrittenAtItsPositionOverTheBands) {
  auto g = MakeGradient(300, 255, clWhite, clWhite);
  g->resize(300, 60);
  g->SetFont(controls_test::SharpFont(20, clBlack));

  EXPECT_EQ(Render(*g), g->RenderGradient()) << "a blank caption draws nothing";

  g->SetCaption(QStringLiteral("Hg"));
  g->SetTextLeft(40);
  g->SetTextTop(15);
  QRect ink = controls_test::InkBox(Render(*g), [](TColor c) { return c == clBlack; });
  ASSERT_FALSE(ink.isNull());
  EXPECT_GE(ink.left(), 40);
  EXPECT_LE(ink.left(), 45);
  EXPECT_GE(ink.top(), 15);
  EXPECT_LE(ink.bottom(), 15 + 20 + 5);

  // A caption starting left of the control shows its remaining part; one placed
  // at the far ends of the coordinate range shows nothing and draws safely.
  const struct {
    int left, top;
    bool visible;
  } places[] = {
      {-10, 15, true}, {INT_MAX, INT_MAX, false}, {INT_MAX - 5, 0, false}, {INT_MIN, INT_MIN, false}};
  for (const auto& p : places) {
    g->SetTextLeft(p.left);
    g->SetTextTop(p.top);
    QRect shown = controls_test::InkBox(Render(*g), [](TColor c) { return c == clBlack; });
    EXPECT_EQ(!shown.isNull(), p.visible) << p.left << ", " << p.top;
    if (p.visible) {
      EXPECT_EQ(shown.left(), 0);
    }
  }
}

namespace {

class CountingGradient : public TNetGradient {
 public:
  int paints = 0;

 protected:
  void paintEvent(QPaintEvent* event) override {
    ++paints;
    TNetGradient::paintEvent(event);
  }
};

}  // namespace

TEST(GradientTest, SettersDrawAtOnceOnlyOnAShownWindow) {
  CountingGradient unplaced;
  unplaced.SetBeginColor(clRed);
  unplaced.SetCaption(QStringLiteral("x"));
  EXPECT_EQ(unplaced.paints, 0);

  QWidget window;
  window.resize(200, 50);
  auto* g = new CountingGradient;
  g->setParent(&window);
  window.show();
  QApplication::processEvents();

  // Setters that draw at once paint before any event is processed.
  const struct {
    const char* name;
    std::function<void()> set;
    bool drawsAtOnce;
  } setters[] = {
      {"BeginColor", [&] { g->SetBeginColor(clBlue); }, true},
      {"EndColor", [&] { g->SetEndColor(clBlue); }, true},
      {"FillDirection", [&] { g->SetFillDirection(fdRightToLeft); }, true},
      {"Caption", [&] { g->SetCaption(QStringLiteral("y")); }, true},
      {"TextTop", [&] { g->SetTextTop(2); }, true},
      {"TextLeft", [&] { g->SetTextLeft(2); }, true},
      {"Font", [&] { g->SetFont(TFont()); }, true},
      {"NumberOfColors", [&] { g->SetNumberOfColors(10); }, false},
      {"AutoSize", [&] { g->SetAutoSize(true); }, false},
  };
  for (const auto& s : setters) {
    int before = g->paints;
    s.set();
    EXPECT_EQ(g->paints > before, s.drawsAtOnce) << s.name;
    QApplication::processEvents();
  }
}
