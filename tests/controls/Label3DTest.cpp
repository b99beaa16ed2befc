/*
 * Tests TmyLabel3D by rendering it and reading pixels: the styled-text passes, the range kept for
 * Escapement, AutoSize with rotation and word wrap, how layouts and ellipses affect drawing,
 * frames by border type, and the link behaviour of web and e-mail styles. MakeLabel gives a
 * fixed-size transparent label with a distinct colour for face, border, shadow and highlight, so
 * each pixel can be traced to the pass that drew it. The LinkTest fixture replaces the shell open
 * call with a hook that records each target in events, and clears it afterwards.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <climits>

#include "controls/Label3D.h"
#include "platform/Shell.h"
#include "tests/controls/Render.h"

using controls_test::At;
using controls_test::InkBox;
using controls_test::Render;
using controls_test::SharpFont;

namespace {

// Five different colours, so every pixel of a render maps to exactly one pass, the face or the
// background.
constexpr TColor kFace = RGBColor(0, 0, 0);
constexpr TColor kBorder = RGBColor(255, 0, 0);
constexpr TColor kShadow = RGBColor(0, 0, 200);
constexpr TColor kHighlight = RGBColor(0, 200, 0);
constexpr TColor kBackground = RGBColor(255, 255, 255);

// A fixed-size transparent label with large sharp text in the middle.
std::unique_ptr<TmyLabel3D> MakeLabel(const QString& caption, QSize size = {200, 80}) {
  auto label = std::make_unique<TmyLabel3D>();
  // AutoSize is turned off before the resize so that the label keeps the given size instead of the
  // text's extent.
  label->SetAutoSize(false);
  label->resize(size);
  label->SetTransparent(true);
  label->SetFont(SharpFont(40, kFace));
  label->SetBorderColor(kBorder);
  label->SetShadowColor(kShadow);
  label->SetHighlightColor(kHighlight);
  label->SetAlignment(taCenter);
  label->SetLayout(tlCenter);
  label->SetCaption(caption);
  return label;
}

// Anything other than the white background counts as drawn, whichever pass drew it.
bool IsInk(TColor c) { return c != kBackground; }

}  // namespace

// Every pixel of a styled label is predicted from the plain text's pixels: the
// passes are the plain text shifted by +-Shift, drawn in order, face last.
TEST(Label3DTest, PassesAreShiftedCopiesInTheirColours) {
  // The tsNone render is the mask: its face-coloured pixels are where the text itself lies. The
  // asserts make sure it holds only background and face, and that the disabled grey differs from
  // the face.
  auto plain = MakeLabel(QStringLiteral("Hi"));
  plain->SetTextStyle(tsNone);
  const QImage mask = Render(*plain);
  ASSERT_FALSE(InkBox(mask, IsInk).isNull());
  ASSERT_EQ(controls_test::Colours(mask), (std::set<TColor>{kBackground, kFace}));
  ASSERT_NE(ColorToRGB(clGrayText), kFace);

  struct Copy {
    TColor colour;
    int offset;
  };
  // Each case lists its passes in drawing order, with one offset applied to both x and y; a later
  // pass overwrites an earlier one, and the face is drawn over all of them.
  const struct {
    TTextStyle style;
    int shift;
    bool enabled;
    std::vector<Copy> passes;
  } cases[] = {
      {tsNone, 1, true, {}},
      {tsRaised, 1, true, {{kBorder, 1}}},
      {tsLightRaised, 2, true, {{kShadow, 2}, {kHighlight, -2}}},
      {tsRecessed, 1, true, {{kHighlight, 1}}},
      {tsHeavyRecessed, 2, true, {{kHighlight, 2}, {kShadow, -2}}},
      {tsShadow, 3, true, {{kShadow, 3}}},
      {tsRaised, 1, false, {{kBorder, 1}}},  // disabled: the face in grey text, passes unchanged
  };
  for (const auto& c : cases) {
    auto label = MakeLabel(QStringLiteral("Hi"));
    label->SetTextStyle(c.style);
    label->SetShift(c.shift);
    label->setEnabled(c.enabled);
    const QImage image = Render(*label);
    const TColor face = c.enabled ? kFace : ColorToRGB(clGrayText);

    int mismatches = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        // Mask points outside its bounds count as empty, so shifted copies are clipped at the
        // image edge.
        auto inMask = [&](int mx, int my) {
          return mx >= 0 && my >= 0 && mx < mask.width() && my < mask.height() && At(mask, mx, my) == kFace;
        };
        TColor expected = kBackground;
        for (const Copy& pass : c.passes)
          if (inMask(x - pass.offset, y - pass.offset)) expected = pass.colour;
        if (inMask(x, y)) expected = face;
        if (At(image, x, y) != expected) ++mismatches;
      }
    }
    // Counting first gives one failure per case instead of one per pixel.
    EXPECT_EQ(mismatches, 0) << "style " << int(c.style) << " shift " << c.shift << " enabled " << c.enabled;
  }
}

// The expected values are set modulo 360, brought into 0..359, except that a positive multiple of
// 360 stays 360 while zero and negative multiples give 0. For example, INT_MAX = 360 × 5965232 +
// 127 gives 127, and INT_MIN gives 232.
TEST(Label3DTest, EscapementIsKeptBetweenZeroAnd360) {
  const struct {
    int set, stored;
  } cases[] = {{-90, 270}, {370, 10}, {-360, 0}, {-370, 350},    {360, 360},
               {720, 360}, {725, 5},  {45, 45},  {INT_MIN, 232}, {INT_MAX, 127}};
  for (const auto& c : cases) {
    TmyLabel3D label;
    label.SetEscapement(c.set);
    EXPECT_EQ(label.Escapement(), c.stored) << c.set;
  }
}

// A rotated label with AutoSize takes its rotated extent, and the text fills it.
TEST(Label3DTest, RotatedLabelSizesItselfToTheRotatedText) {
  const QString text = QStringLiteral("HHHHHH");
  const QFontMetrics fm(SharpFont(30).ToQFont());
  // Width and height of the unrotated text; a quarter turn is expected to swap them in the label's
  // size.
  const int w = fm.horizontalAdvance(text), h = fm.height();

  const struct {
    int angle;
    QSize size;
  } cases[] = {{0, {w, h}}, {90, {h, w}}, {180, {w, h}}, {270, {h, w}}};
  for (const auto& c : cases) {
    TmyLabel3D label;
    label.SetTransparent(true);
    label.SetTextStyle(tsNone);
    label.SetFont(SharpFont(30, kFace));
    label.SetCaption(text);
    label.SetEscapement(c.angle);
    EXPECT_EQ(label.size(), c.size) << "angle " << c.angle;

    QImage image = Render(label);
    EXPECT_EQ(label.size(), c.size) << "angle " << c.angle << " after painting";
    // The ink spans (nearly) the whole length of the text along its direction.
    QRect ink = InkBox(image, IsInk);
    ASSERT_FALSE(ink.isNull()) << "angle " << c.angle;
    // At 0 and 180 degrees the text runs across, and at 90 and 270 it runs down, so its length is
    // the box's width or height. The ink may be up to 8 pixels shorter than the advance.
    int along = (c.angle % 180 == 0) ? ink.width() : ink.height();
    EXPECT_GE(along, w - 8) << "angle " << c.angle;
  }
}

// Without AutoSize a rotated text is placed by Alignment across the label.
TEST(Label3DTest, RotatedTextIsAlignedWithinAFixedLabel) {
  const QString text = QStringLiteral("HHHH");
  const QFontMetrics fm(SharpFont(30).ToQFont());
  const int w = fm.horizontalAdvance(text), h = fm.height();
  const struct {
    TAlignment alignment;
    int left;  // of the rotated text's extent
  } cases[] = {{taLeftJustify, 0}, {taCenter, (200 - h) / 2}, {taRightJustify, 200 - h}};
  for (const auto& c : cases) {
    TmyLabel3D label;
    label.SetAutoSize(false);
    label.resize(200, w + 10);
    label.SetTransparent(true);
    label.SetTextStyle(tsNone);
    label.SetFont(SharpFont(30, kFace));
    label.SetAlignment(c.alignment);
    label.SetCaption(text);
    label.SetEscapement(90);
    QRect ink = InkBox(Render(label), IsInk);
    ASSERT_FALSE(ink.isNull()) << int(c.alignment);
    EXPECT_GE(ink.left(), c.left) << int(c.alignment);
    EXPECT_LT(ink.right(), c.left + h) << int(c.alignment);
    EXPECT_LT(ink.bottom(), w) << "the text ends at its measured length";
  }
}

TEST(Label3DTest, PlainAutoSizeTakesTheTextSize) {
  TmyLabel3D label;
  label.SetFont(SharpFont(30));
  label.SetCaption(QStringLiteral("Atualizar"));
  QFontMetrics fm(label.Font().ToQFont());
  EXPECT_EQ(label.size(), QSize(fm.horizontalAdvance(QStringLiteral("Atualizar")), fm.height()));

  // Wrapped text is measured at the label's width and grows in height; a
  // right-justified label keeps its right edge.
  const int width =
      std::max({fm.horizontalAdvance(QStringLiteral("um")), fm.horizontalAdvance(QStringLiteral("dois")),
                fm.horizontalAdvance(QStringLiteral("tres"))}) +
      1;
  // The width is one pixel more than the widest word and too narrow for two words together, so
  // wrapping gives exactly three lines.
  ASSERT_GT(fm.horizontalAdvance(QStringLiteral("um dois")), width);
  label.SetAutoSize(false);
  // AutoSize is turned back on only after alignment, wrap and caption are set, so the sizing uses
  // those final settings. Since the label starts at x 100, geometry().right() must stay at 100 +
  // width - 1 while the height grows.
  label.setGeometry(100, 0, width, 10);
  label.SetAlignment(taRightJustify);
  label.SetWordWrap(true);
  label.SetCaption(QStringLiteral("um dois tres"));
  label.SetAutoSize(true);
  EXPECT_EQ(label.height(), 3 * fm.height());
  EXPECT_EQ(label.geometry().right(), 100 + width - 1);
}

TEST(Label3DTest, EllipsesOtherThanNoneSwitchAutoSizeOff) {
  const struct {
    TEllipsesStyle style;
    bool autoSize;
  } cases[] = {{esEnd, false}, {esPath, false}, {esNone, true}};
  for (const auto& c : cases) {
    TmyLabel3D label;
    label.SetEllipsesStyle(c.style);
    EXPECT_EQ(label.AutoSize(), c.autoSize) << int(c.style);
  }
}

// Centre and bottom layouts draw one line: the line break and WordWrap are ignored.
TEST(Label3DTest, CentreAndBottomLayoutsDrawASingleLine) {
  const int h = QFontMetrics(SharpFont(40).ToQFont()).height();
  const struct {
    TTextLayout layout;
    int top, bottom;  // rows the ink must lie within
  } cases[] = {{tlTop, 0, 2 * h}, {tlCenter, (160 - h) / 2, (160 - h) / 2 + h}, {tlBottom, 160 - h, 160}};
  for (const auto& c : cases) {
    auto label = MakeLabel(QStringLiteral("AB\nCD"), {300, 160});
    label->SetTextStyle(tsNone);
    label->SetWordWrap(true);
    label->SetAlignment(taLeftJustify);
    label->SetLayout(c.layout);
    QRect ink = InkBox(Render(*label), IsInk);
    ASSERT_FALSE(ink.isNull());
    EXPECT_GE(ink.top(), c.top) << int(c.layout);
    EXPECT_LT(ink.bottom(), c.bottom) << int(c.layout);
    if (c.layout == tlTop) {
      // Only the top layout keeps the line break, so only its ink is taller than one line.
      EXPECT_GT(ink.height(), h) << "two lines";
    }
  }
}

TEST(Label3DTest, FramesByTypeAndWidth) {
  // Recessed and raised frames use fixed grey and white edges instead of the border colour; a
  // width of 0 leaves the fill at the edge pixels.
  const TColor grey = 0x808080, white = 0xFFFFFF, fill = RGBColor(0, 0, 255);
  const struct {
    TBorderType type;
    int width;
    TColor top, left, bottom, right;
  } cases[] = {
      {btDefault, 1, kBorder, kBorder, kBorder, kBorder},
      {btDefault, 0, fill, fill, fill, fill},
      {btRecessed, 1, grey, grey, white, white},
      {btRaised, 1, white, white, grey, grey},
  };
  for (const auto& c : cases) {
    auto label = MakeLabel(QString(), {60, 40});
    label->SetTransparent(false);
    label->SetColor(fill);
    label->SetBorder(true);
    label->SetBorderType(c.type);
    label->SetBorderWidth(c.width);
    QImage image = Render(*label);
    // Midpoints of the edges of the 60 x 40 label: top (30, 0), left (0, 20), bottom (30, 39),
    // right (59, 20).
    EXPECT_EQ(At(image, 30, 0), c.top) << int(c.type) << "/" << c.width;
    EXPECT_EQ(At(image, 0, 20), c.left) << int(c.type) << "/" << c.width;
    EXPECT_EQ(At(image, 30, 39), c.bottom) << int(c.type) << "/" << c.width;
    EXPECT_EQ(At(image, 59, 20), c.right) << int(c.type) << "/" << c.width;
    EXPECT_EQ(At(image, 30, 20), fill) << "inside";
  }
  auto off = MakeLabel(QString(), {60, 40});
  off->SetTransparent(false);
  off->SetColor(fill);
  EXPECT_EQ(At(Render(*off), 0, 0), fill) << "Border off draws no frame";
}

namespace {

// Records the shell opens and the order of events.
class LinkTest : public ::testing::Test {
 protected:
  // The hook opens nothing and returns true; it records each target, so the test can check where
  // the open comes relative to the OnClick entry.
  void SetUp() override {
    platform::SetShellOpenHook([this](const std::string& target) {
      events.push_back("open " + target);
      return true;
    });
  }
  // The hook captures this, so it must be cleared before the fixture is destroyed.
  void TearDown() override { platform::SetShellOpenHook({}); }

  // A real left click: press and release inside the label.
  static void ClickOn(QWidget& w) {
    QPointF at(5, 5), global = w.mapToGlobal(QPointF(5, 5));
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &press);
    QApplication::sendEvent(&w, &release);
  }

  std::vector<std::string> events;
};

}  // namespace

TEST_F(LinkTest, ClickOpensTheAddressThenRaisesOnClick) {
  const struct {
    TLabelStyle style;
    QString address;
    std::vector<std::string> expected;
  } cases[] = {
      {lsWWWAddress, "https://example.com/", {"open https://example.com/", "click"}},
      {lsEMailAddress, "suporte@example.com", {"open mailto:suporte@example.com", "click"}},
      {lsWWWAddress, "", {"click"}},
      {lsDefault, "https://example.com/", {"click"}},
  };
  // An e-mail address is opened with mailto: put in front of it. An empty address or the default
  // style opens nothing, and OnClick is raised in every case, after any open.
  for (const auto& c : cases) {
    events.clear();
    TmyLabel3D label;
    label.resize(50, 20);
    label.SetLabelStyle(c.style);
    label.SetAddress(c.address);
    label.OnClick = [&](QObject* sender) {
      EXPECT_EQ(sender, &label);
      events.push_back("click");
    };
    ClickOn(label);
    EXPECT_EQ(events, c.expected) << int(c.style) << " " << c.address.toStdString();
  }
}

TEST_F(LinkTest, ShellFailureStillRaisesOnClick) {
  // This throwing hook replaces the recording one; Click() must still reach OnClick.
  platform::SetShellOpenHook([](const std::string&) -> bool { throw std::runtime_error("no handler"); });
  TmyLabel3D label;
  label.SetLabelStyle(lsWWWAddress);
  label.SetAddress(QStringLiteral("https://example.com/"));
  bool clicked = false;
  label.OnClick = [&](QObject*) { clicked = true; };
  label.Click();
  EXPECT_TRUE(clicked);
}

TEST_F(LinkTest, HoverUnderlinesAndLeavingRestoresTheSavedColour) {
  TmyLabel3D label;
  label.SetLabelStyle(lsWWWAddress);
  label.Font().SetColor(clNavy);
  int entered = 0, left = 0;
  label.OnMouseEnter = [&](QObject*) { ++entered; };
  label.OnMouseExit = [&](QObject*) { ++left; };

  QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
  QApplication::sendEvent(&label, &enter);
  EXPECT_EQ(label.Font().Color(), label.LinkHoverColor());
  EXPECT_TRUE(label.Font().Style() & fsUnderline);
  EXPECT_EQ(label.cursor().shape(), Qt::PointingHandCursor);

  // Changing the colour during hover does not change what is restored: leaving brings back navy,
  // the colour saved on entering.
  label.Font().SetColor(clGreen);  // changed while the pointer is over it
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(&label, &leave);
  EXPECT_EQ(label.Font().Color(), clNavy);
  EXPECT_FALSE(label.Font().Style() & fsUnderline);
  EXPECT_EQ(label.cursor().shape(), Qt::ArrowCursor);
  EXPECT_EQ(entered, 1);
  EXPECT_EQ(left, 1);

  // A plain label only reports the pointer.
  TmyLabel3D plain;
  plain.Font().SetColor(clNavy);
  plain.OnMouseEnter = [&](QObject*) { ++entered; };
  // MouseEnter called directly on a default-style label raises OnMouseEnter but changes neither
  // the colour nor the underline.
  plain.MouseEnter();
  EXPECT_EQ(plain.Font().Color(), clNavy);
  EXPECT_FALSE(plain.Font().Style() & fsUnderline);
  EXPECT_EQ(entered, 2);
}

// Entering processes pending events; a leave already waiting is handled inside
// the enter and must still leave the label in its normal colour.
TEST_F(LinkTest, PointerEventsHandledInsideEachOtherKeepTheNormalColour) {
  TmyLabel3D label;
  label.SetLabelStyle(lsEMailAddress);
  label.Font().SetColor(clNavy);
  // Posting instead of sending queues the leave, so it is already waiting when the enter is sent.
  QCoreApplication::postEvent(&label, new QEvent(QEvent::Leave));
  QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
  QApplication::sendEvent(&label, &enter);
  EXPECT_EQ(label.Font().Color(), clNavy);
  EXPECT_FALSE(label.Font().Style() & fsUnderline);

  // And the other way round: an enter waiting while leaving saves the normal
  // colour, not the hover colour.
  QApplication::sendEvent(&label, &enter);
  ASSERT_EQ(label.Font().Color(), label.LinkHoverColor());
  // Here the posted enter runs inside the leave, so the label is hovered again after that leave. A
  // second leave then restores navy, which shows the saved colour was never the hover colour.
  QCoreApplication::postEvent(&label, new QEnterEvent(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1)));
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(&label, &leave);
  EXPECT_EQ(label.Font().Color(), label.LinkHoverColor());
  QApplication::sendEvent(&label, &leave);
  EXPECT_EQ(label.Font().Color(), clNavy);
}
