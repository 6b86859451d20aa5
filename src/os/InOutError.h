#pragma once

#include <stdexcept>
#include <string>

// The one error type of every file and script operation: a numeric code and its message.
//
// The codes follow one numbering on every operating system:
//   2 "File not found", 3 "Invalid filename", 4 "Too many open files", 5 "File access denied",
//   100 "Read beyond end of file", 101 "Disk full", 106 "Invalid numeric input";
// any other code reads "I/O error <code>".
// The installer's own refusals (1001 and up) carry their message, mostly naming a file; the
// backup's three read, when raised without one:
//   1003 "Zaloha nesedi k souborum hry, obnova neprobehla" (a file was changed since the backup),
//   1004 "Zaloha je poskozena, nic nebylo zmeneno", 1005 "Neni zadna zaloha k obnoveni".
class EInOutError : public std::runtime_error {
public:
    // Standard codes, named where the code raises them itself.
    static constexpr int kFileNotFound = 2;
    static constexpr int kInvalidFilename = 3;
    static constexpr int kTooManyOpenFiles = 4;
    static constexpr int kAccessDenied = 5;
    static constexpr int kReadBeyondEnd = 100;
    static constexpr int kDiskFull = 101;
    static constexpr int kInvalidNumber = 106;
    // The installer's own refusals of script records that cannot be applied.
    static constexpr int kInvalidGuardedRecord = 1001;
    static constexpr int kInvalidBlockRecord = 1002;
    // The backup's original of a game file no longer fits the file: it was changed elsewhere
    // (a game update, a reinstall) since the backup was taken, and is not restored.
    static constexpr int kStaleBackup = 1003;
    // The backup cannot be read back as it was written.
    static constexpr int kDamagedBackup = 1004;
    // There is no backup to restore from.
    static constexpr int kNoBackup = 1005;

    // An error whose message follows from the code.
    explicit EInOutError(int code);
    // An error with a message of its own (an OS error outside the table, a refused record).
    EInOutError(int code, const std::string& message);

    int Code() const noexcept { return code_; }
    // The message as the user reads it; the same text as what().
    std::string Message() const { return what(); }

    // The standard message of a code: the table above.
    static std::string MessageForCode(int code);
    // "I/O error <number>", used for OS errors whose number means something else in the table.
    static EInOutError Unmapped(int osErrorNumber);

private:
    int code_;
};
