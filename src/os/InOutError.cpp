/*
 * Builds every EInOutError. Each constructor ends in the private three-argument one, which stores
 * the code, the system's number and the message. The message is the code's standard text from
 * MessageForCode unless the caller gives one. Mapped keeps a system number beside its code's
 * standard text, and Unmapped files it under kUnmappedSystemError. WithoutSystemError adds the
 * name of the failed call to the standard text.
 */
#include "InOutError.h"

#include "Messages.h"

EInOutError::EInOutError(int code) : EInOutError(code, MessageForCode(code)) {}

// A message of the caller's own carries no system number: SystemError() reads 0.
EInOutError::EInOutError(int code, const std::string& message) : EInOutError(code, 0, message) {}

EInOutError::EInOutError(int code, int systemError, const std::string& message)
    : std::runtime_error(message), code_(code), systemError_(systemError) {}

std::string EInOutError::MessageForCode(int code) {
    using messages::Id;
    // Codes without a case here (1001, 1002, 1010, 1011 and kUnmappedSystemError) fall to the
    // default text.
    switch (code) {
        case kFileNotFound:
            return messages::Text(Id::FileNotFound);
        case kInvalidFilename:
            return messages::Text(Id::InvalidFilename);
        case kTooManyOpenFiles:
            return messages::Text(Id::TooManyOpenFiles);
        case kAccessDenied:
            return messages::Text(Id::AccessDenied);
        case kReadBeyondEnd:
            return messages::Text(Id::ReadBeyondEnd);
        case kDiskFull:
            return messages::Text(Id::DiskFull);
        case kInvalidNumber:
            return messages::Text(Id::InvalidNumber);
        case kStaleBackup:
            return messages::Text(Id::StaleBackup);
        case kDamagedBackup:
            return messages::Text(Id::DamagedBackup);
        case kNoBackup:
            return messages::Text(Id::NoBackup);
        case kFolderBusy:
            return messages::Text(Id::FolderBusy);
        case kDamagedInstaller:
            return messages::Text(Id::DamagedInstaller);
        case kMissingScripts:
            return messages::Text(Id::MissingScripts);
        case kFolderNotWritable:
            return messages::Text(Id::FolderNotWritable);
        case kFileHeld:
            return messages::Text(Id::FileHeld);
        case kPathRefused:
            return messages::Text(Id::PathRefused);
        default:
            // The code itself fills the text: code 42 reads as the numbered I/O error 42.
            return messages::Fill<Id::OtherIoError>(std::to_string(code));
    }
}

EInOutError EInOutError::Mapped(int code, int systemError) {
    return EInOutError(code, systemError, MessageForCode(code));
}

EInOutError EInOutError::Unmapped(int systemError) {
    // The text is filled with the system's number, not the code: EIO (5) reads as I/O error 5
    // under code 1, never as the table's access-denied text.
    return EInOutError(kUnmappedSystemError, systemError,
                       messages::Fill<messages::Id::OtherIoError>(std::to_string(systemError)));
}

EInOutError EInOutError::WithoutSystemError(int code, const std::string& call) {
    // The code's standard text and the call's name both go into the NoErrorNumber message; the
    // system number stays 0.
    return EInOutError(code, 0,
                       messages::Fill<messages::Id::NoErrorNumber>(MessageForCode(code), call));
}
