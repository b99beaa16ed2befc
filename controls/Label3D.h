#pragma once
// TmyLabel3D: a text label that draws its caption with a 3D effect (one or two
// copies in a shadow or highlight colour, shifted by Shift pixels, then the
// face on top). It can also frame itself, rotate its text, shorten it with
// ellipses, act as a web or e-mail link and draw inline markup for bold,
// italic, underline and colour (ColoredText.cpp).
//
// Like a label without a window of its own, it paints on its widget area and,
// when Transparent, leaves the parent's drawing visible behind the text.

#include <QPainter>
#include <QRect>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>

#include "controls/Font.h"
#include "controls/TColor.h"

enum TAlignment : uint8_t { taLeftJustify, taRightJustify, taCenter };
enum TTextLayout : uint8_t { tlTop, tlCenter, tlBottom };
enum TTextStyle : uint8_t { tsNone, tsRaised, tsLightRaised, tsRecessed, tsHeavyRecessed, tsShadow };
enum TLabelStyle : uint8_t { lsDefault, lsWWWAddress, lsEMailAddress };
enum TPenStyle : uint8_t { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
enum TBorderType : uint8_t { btDefault, btRecessed, btRaised };
enum TEllipsesStyle : uint8_t { esNone, esEnd, esPath };

// How a drawing pass treats the colours of markup colour tags.
enum class TagColourRule { AsWritten, Darkened, Lightened };

using TNotifyEvent = std::function<void(QObject* sender)>;

class TmyLabel3D : public QWidget {
  Q_OBJECT

 public:
  // 65 x 17, tsRaised, Shift 1, red border colour, font face "Arial",
  // AutoSize and ShowAccelChar on, opaque with the button-face colour.
  explicit TmyLabel3D(QWidget* parent = nullptr);

  // --- the label's own properties ---
  int Escapement() const { return escapement_; }
  void SetEscapement(int degrees);  // stored in 0 ... 360
  TTextStyle TextStyle() const { return text_style_; }
  void SetTextStyle(TTextStyle style);
  TLabelStyle LabelStyle() const { return label_style_; }
  void SetLabelStyle(TLabelStyle style);  // stored only
  TColor ShadowColor() const { return shadow_color_; }
  void SetShadowColor(TColor color);
  TColor HighlightColor() const { return highlight_color_; }
  void SetHighlightColor(TColor color);
  TColor LinkHoverColor() const { return link_hover_color_; }
  void SetLinkHoverColor(TColor color) { link_hover_color_ = color; }
  TColor SavedFontColor() const { return saved_font_color_; }
  QString Address() const { return address_; }
  void SetAddress(const QString& address) { address_ = address; }
  TColor BorderColor() const { return border_color_; }
  void SetBorderColor(TColor color);
  int BorderWidth() const { return border_width_; }
  void SetBorderWidth(int width);
  TPenStyle BorderPenStyle() const { return border_pen_style_; }
  void SetBorderPenStyle(TPenStyle style);
  TBorderType BorderType() const { return border_type_; }
  void SetBorderType(TBorderType type);
  bool Border() const { return border_; }
  void SetBorder(bool on);
  TEllipsesStyle EllipsesStyle() const { return ellipses_style_; }
  void SetEllipsesStyle(TEllipsesStyle style);  // esEnd / esPath switch AutoSize off
  int Shift() const { return shift_; }
  void SetShift(int pixels);
  bool Colored() const { return colored_; }
  void SetColored(bool on);

  // --- the label base's properties ---
  QString Caption() const { return caption_; }
  void SetCaption(const QString& caption);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment alignment);
  TTextLayout Layout() const { return layout_; }
  void SetLayout(TTextLayout layout);
  bool WordWrap() const { return word_wrap_; }
  void SetWordWrap(bool on);
  bool ShowAccelChar() const { return show_accel_char_; }
  void SetShowAccelChar(bool on);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool on);
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  bool AutoSize() const { return auto_size_; }
  void SetAutoSize(bool on);
  // The label's font; changing any of its attributes resizes (AutoSize) and
  // repaints the label.
  TFont& Font() { return font_; }
  const TFont& Font() const { return font_; }
  void SetFont(const TFont& font) { font_.Assign(font); }
  // Enabled, position and size are the widget's own (setEnabled, setGeometry).

  // With AutoSize on, takes the size of the text: the plain text measured at
  // the current width (so wrapped text keeps its width), a rotated caption its
  // rotated extent. A right-justified label keeps its right edge.
  void AdjustBounds();

  // --- events ---
  TNotifyEvent OnClick;
  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseExit;

  // --- drawing, public so that each step can be checked on its own ---
  // Draws the text passes into `rect` with DT_* flags (controls/TextDraw.h). With
  // DT_CALCRECT nothing is drawn and `rect` becomes the text's rectangle.
  void DoDrawText(QRect& rect, unsigned flags);
  // Coloured markup: the whole caption into `rect`, one line at a time, with
  // the canvas font set to Font and `passColour`.
  void DrawColoredText(QRect rect, TColor passColour, TagColourRule rule);
  // Width in pixels that RenderColoredLine takes for `line` (text width + 4).
  int MeasureColoredLine(const QString& line);
  // Writes one markup line starting at the rectangle's top-left corner.
  void RenderColoredLine(QRect rect, const QString& line, TColor passColour, TagColourRule rule);

  // The link behaviour of pointer entry and exit, and of a click.
  void MouseEnter();
  void MouseLeave();
  void Click();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void Paint(QPainter& painter);
  void DrawFrame(QPainter& painter);
  void DrawPass(QRect& rect, unsigned flags, const QString& text, TColor colour, TagColourRule rule);
  // Moves rect's top-left corner to where the rotated text starts and, with
  // AutoSize on, sizes the label to the rotated extent.
  void PlaceRotatedText(QRect& rect, const QString& text);
  QSize RotatedExtent(const QString& text, int* dx, int* dy) const;
  // The markup caption's size: widest line by widest line, all lines high.
  QSize MeasureColoredText();
  int WalkColoredLine(QRect rect, const QString& line, TColor passColour, TagColourRule rule, bool draw);
  void WriteText(int x, int y, const QString& text);
  void FontChanged();

  int escapement_ = 0;
  TTextStyle text_style_ = tsRaised;
  TLabelStyle label_style_ = lsDefault;
  TColor shadow_color_ = clBtnShadow;
  TColor highlight_color_ = clBtnHighlight;
  TColor link_hover_color_ = clRed;
  TColor saved_font_color_ = clWindowText;
  QString address_;
  TColor border_color_ = clRed;
  int border_width_ = 1;
  TPenStyle border_pen_style_ = psSolid;
  TBorderType border_type_ = btDefault;
  bool border_ = false;
  TEllipsesStyle ellipses_style_ = esNone;
  int shift_ = 1;
  bool colored_ = false;

  QString caption_;
  TAlignment alignment_ = taLeftJustify;
  TTextLayout layout_ = tlTop;
  bool word_wrap_ = false;
  bool show_accel_char_ = true;
  bool transparent_ = false;
  TColor color_ = clBtnFace;
  bool auto_size_ = true;
  TFont font_;

  // The canvas while a paint runs: the painter (null outside painting) and the
  // font and colour the text passes write with.
  QPainter* canvas_ = nullptr;
  TFont canvas_font_;
  bool pressed_ = false;
};
