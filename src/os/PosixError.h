#pragma once

// Inside the POSIX part of the OS layer only (ErrorsPosix.cpp defines it).

#include "InOutError.h"

namespace os {

// The error of the failed `call`, from errno. A call that fails without setting it still says
// what failed, with `code`, the table's code for the operation.
EInOutError ErrnoError(const char* call, int code);

}  // namespace os
