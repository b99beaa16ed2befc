#include "platform/ui/ErrorHandler.h"

#include <cstdio>
#include <stdexcept>

#include "platform/ui/UiService.h"
#include "platform/ui/UiText.h"

namespace ui {

QString ErrorText(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return FromNative(e.what());
  } catch (...) {
    return QStringLiteral("Erro desconhecido.");
  }
}

void HandleException(std::exception_ptr error) noexcept {
  try {
    try {
      std::rethrow_exception(error);
    } catch (const ExitRequest&) {
      return;  // the recorder already noted the exit
    } catch (...) {
    }
    Ui().ShowMessage(ApplicationTitle(), ErrorText(error), MessageIcon::Error);
  } catch (...) {
    // Showing the error failed too; there is nobody left to tell but stderr.
    std::fputs("CorvoUpdate: unhandled error while reporting an error\n", stderr);
  }
}

}  // namespace ui
