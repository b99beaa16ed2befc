// An event handler of a control that throws: the general error handler shows
// the error's text and the control goes on working; nothing unwinds through Qt.

#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <functional>

#include "controls/Label3D.h"
#include "controls/NetGradient.h"
#include "platform/Exception.h"
#include "platform/ui/UiService.h"
#include "tests/support/UiRecorder.h"

namespace {

// Sends a press and then a release at (5, 5) straight to the widget; the resize first makes sure
// that point lies inside it. The release carries Qt::NoButton as its button state because no
// button is held after it.
void ClickOn(QWidget& w) {
  w.resize(50, 20);
  const QPointF at(5, 5), global = w.mapToGlobal(QPointF(5, 5));
  QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(&w, &press);
  QApplication::sendEvent(&w, &release);
}

}  // namespace

// Each case throws from the same handler twice, so the test shows that the first failure leaves
// the control able to raise the second.
TEST(ControlHandlers, AnErrorInAHandlerIsShownAndTheControlGoesOn) {
  const struct {
    const char* name;
    // Sets a throwing handler on a fresh control and sends the event twice.
    std::function<void()> raise_twice;
  } cases[] = {
      {"label click",
       [] {
         TmyLabel3D label;
         label.OnClick = [](QObject*) { throw Exception("handler failed"); };
         ClickOn(label);
         ClickOn(label);
       }},
      {"label pointer enters",
       [] {
         TmyLabel3D label;
         label.OnMouseEnter = [](QObject*) { throw Exception("handler failed"); };
         QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
         QApplication::sendEvent(&label, &enter);
         QApplication::sendEvent(&label, &enter);
       }},
      {"label pointer leaves",
       [] {
         TmyLabel3D label;
         label.OnMouseExit = [](QObject*) { throw Exception("handler failed"); };
         QEvent leave(QEvent::Leave);
         QApplication::sendEvent(&label, &leave);
         QApplication::sendEvent(&label, &leave);
       }},
      {"gradient click",
       [] {
         TNetGradient gradient;
         gradient.OnClick = [](QObject*) { throw Exception("handler failed"); };
         ClickOn(gradient);
         ClickOn(gradient);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh recorder is installed as the UI service for each case, so exactly two messages means
    // one per throw and none carried over from another case.
    ui::UiRecorder recorder;
    ui::ScopedUiService installed(recorder);
    // EXPECT_NO_THROW shows that the exception never leaves sendEvent; index 1 checks that the
    // second event still reached the handler and reported its text.
    EXPECT_NO_THROW(c.raise_twice());
    ASSERT_EQ(recorder.messages.size(), 2u);
    EXPECT_EQ(recorder.messages[1].text, QStringLiteral("handler failed"));
  }
}
