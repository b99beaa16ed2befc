/*
 * Maps the few Windows error codes the platform layer reports to fixed English texts; any other
 * code yields "Unknown error <code>.".
 */
#include "platform/SysError.h"

namespace platform {

std::string SysErrorMessage(int code) {
  switch (code) {
    case 0:
      return "The operation completed successfully.";
    case 2:
      return "The system cannot find the file specified.";
    case 3:
      return "The system cannot find the path specified.";
    case 5:
      return "Access is denied.";
    case 18:
      return "There are no more files.";
    case 1009:
      return "The configuration registry database is corrupt.";
    case 1012:
      return "The configuration registry key could not be read.";
    default:
      return "Unknown error " + std::to_string(code) + ".";
  }
}

}  // namespace platform
