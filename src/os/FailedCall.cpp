// The error of a failed system call, the same on every system; the numbers are each system's own.

#include "Os.h"

namespace os {

EInOutError ErrorOfFailedCall(const char* call, int systemError, int codeWithoutNumber) {
    if (systemError == 0) {
        return EInOutError::WithoutSystemError(codeWithoutNumber, call);
    }
    return ErrorFromSystem(systemError);
}

}  // namespace os
