#pragma once

// Inside the Windows part of the OS layer only (ErrorsWin32.cpp defines it).

#include "InOutError.h"

namespace os {

// The error of the failed `call`, from the number it left for the thread. A call that fails
// without leaving one still says what failed, with `code`, the table's code for the operation.
EInOutError LastError(const char* call, int code);

}  // namespace os
