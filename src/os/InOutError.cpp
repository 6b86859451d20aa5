#include "InOutError.h"

EInOutError::EInOutError(int code) : EInOutError(code, MessageForCode(code)) {}

EInOutError::EInOutError(int code, const std::string& message) : EInOutError(code, 0, message) {}

EInOutError::EInOutError(int code, int systemError, const std::string& message)
    : std::runtime_error(message), code_(code), systemError_(systemError) {}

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
        case kFolderBusy:
            return "V teto slozce prave probiha jina instalace nebo odinstalace.";
        case kDamagedInstaller:
            return "Instalator je poskozeny (neuplne stazeny?). Stahnete ho prosim znovu.";
        case kMissingScripts:
            return "Vedle programu chybi slozka int: rozbalte prosim cely archiv.";
        case kFolderNotWritable:
            return "Do slozky hry nelze zapisovat.";
        case kFileHeld:
            return "Soubor hry prave pouziva jiny program (bezi hra?).";
        case kPathRefused:
            return "Souborovy system neprijal cestu ke slozce hry (je prilis dlouha).";
        default:
            return "I/O error " + std::to_string(code);
    }
}

EInOutError EInOutError::Mapped(int code, int systemError) {
    return EInOutError(code, systemError, MessageForCode(code));
}

EInOutError EInOutError::Unmapped(int systemError) {
    return EInOutError(kUnmappedSystemError, systemError,
                       "I/O error " + std::to_string(systemError));
}

EInOutError EInOutError::WithoutSystemError(int code, const std::string& call) {
    return EInOutError(code, 0, MessageForCode(code) + " (" + call + " gave no error number)");
}
