#pragma once
// The application's general error handler. An error that a handler lets
// through is shown to the operator with its own text in a message box (caption:
// the application title) and the program goes on. Handlers are wrapped with
// Guarded() where they are connected to a Qt signal, and the controls run
// their own event handlers (OnClick, OnMouseEnter, OnMouseExit) through
// RunGuarded(), so that no exception ever unwinds through the toolkit;
// Application::notify() (platform/ui/Application.h) is the last line of
// defence for anything that still arrives there.

#include <QString>
#include <exception>
#include <functional>
#include <utility>

namespace ui {

// The text shown for an error: the message of our Exception classes and of
// std::exception (UTF-8, or Windows-1252 as read from files and servers), or
// a fixed text for anything else.
QString ErrorText(std::exception_ptr error);

// Shows `error` as the general error handler does. An ExitRequest from the
// test recorder passes silently: the recorder has already noted the exit.
void HandleException(std::exception_ptr error) noexcept;

// Runs `fn`; anything it throws goes to HandleException.
template <typename Fn>
void RunGuarded(Fn&& fn) noexcept {
  try {
    std::forward<Fn>(fn)();
  } catch (...) {
    HandleException(std::current_exception());
  }
}

// Wraps a handler without arguments for connect(): the result never throws.
// (The signal's own arguments are dropped; handlers that need them capture.)
template <typename Fn>
auto Guarded(Fn fn) {
  return [fn = std::move(fn)]() mutable noexcept { RunGuarded(fn); };
}

}  // namespace ui
