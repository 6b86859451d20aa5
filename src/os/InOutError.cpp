#include "InOutError.h"

EInOutError::EInOutError(int code) : EInOutError(code, MessageForCode(code)) {}

EInOutError::EInOutError(int code, const std::string& message)
    : std::runtime_error(message), code_(code) {}

std::string EInOutError::MessageForCode(int code) {
    switch (code) {
        case kFileNotFound:
            return "File not found";
        case kInvalidFilename:
            return "Invalid filename";
        case kTooManyOpenFiles:
            return "Too many open files";
        case kAccessDenied:
            return "File access denied";
        case kReadBeyondEnd:
            return "Read beyond end of file";
        case kDiskFull:
            return "Disk full";
        case kInvalidNumber:
            return "Invalid numeric input";
        case kStaleBackup:
            return "Zaloha nesedi k souborum hry, obnova neprobehla";
        case kDamagedBackup:
            return "Zaloha je poskozena, nic nebylo zmeneno";
        case kNoBackup:
            return "Neni zadna zaloha k obnoveni";
        default:
            return "I/O error " + std::to_string(code);
    }
}

EInOutError EInOutError::Unmapped(int osErrorNumber) {
    return EInOutError(osErrorNumber, "I/O error " + std::to_string(osErrorNumber));
}
