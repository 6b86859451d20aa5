#pragma once

#include <stdexcept>
#include <string>

// The one error type of every file and script operation: a numeric code and its message, and the
// system's own error number when the system raised it.
//
// The codes follow one numbering on every operating system:
//   2 "File not found", 3 "Invalid filename", 4 "Too many open files", 5 "File access denied",
//   100 "Read beyond end of file", 101 "Disk full", 106 "Invalid numeric input";
// any other code reads "I/O error <code>". A system error outside the table has the code
// kUnmappedSystemError and reads "I/O error <the system's number>".
// The installer's own refusals (1001 and up) carry their message, mostly naming a file; the
// backup's three read, when raised without one:
//   1003 "Zaloha nesedi k souborum hry, obnova neprobehla" (a file was changed since the backup),
//   1004 "Zaloha je poskozena, nic nebylo zmeneno", 1005 "Neni zadna zaloha k obnoveni";
// and a run refused because another one holds the game folder:
//   1006 "V teto slozce prave probiha jina instalace nebo odinstalace."
// and the installer's own files that do not fit (nothing read from them, nothing changed):
//   1007 "Instalator je poskozeny (neuplne stazeny?). Stahnete ho prosim znovu.",
//   1008 "Vedle programu chybi slozka int: rozbalte prosim cely archiv."
// and a game folder the run may not create files in (raised with a message naming the folder):
//   1009 "Do slozky hry nelze zapisovat."
// and a game file that the translation was not made for (raised with a message naming it):
//   1010 a file of another release of the game, 1011 an update whose backup holds an original
//   that the translation no longer serves;
// and, raised with a message naming the file or folder:
//   1012 a game file that another program holds (the game running), 1013 a game folder whose
//   path the file system refuses (too deep for it).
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
    // The code of every system error the table has no entry for; the system's number is in
    // SystemError(). No entry of the table uses 1, so Code() tells such an error from every named
    // one, and as a program's exit status it reads as the plain failure it is.
    static constexpr int kUnmappedSystemError = 1;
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
    // Another run holds the game folder; nothing was read or changed.
    static constexpr int kFolderBusy = 1006;
    // The translation the program carries, or the int folder's checksums, do not fit its bytes:
    // a download cut short or damaged.
    static constexpr int kDamagedInstaller = 1007;
    // The program carries no translation and has no int folder beside it.
    static constexpr int kMissingScripts = 1008;
    // The run may not create files in the game folder; checked before anything changes.
    static constexpr int kFolderNotWritable = 1009;
    // A game file whose original no list of the translation names: nothing was changed.
    static constexpr int kOtherRelease = 1010;
    // The backup gives back an original that the translation no longer serves: nothing changed.
    static constexpr int kReleaseNotServed = 1011;
    // Another program holds a game file the run must change, longer than the run waits.
    static constexpr int kFileHeld = 1012;
    // The file system refuses the game folder's path (deeper than it takes).
    static constexpr int kPathRefused = 1013;

    // An error whose message follows from the code.
    explicit EInOutError(int code);
    // An error with a message of its own (a refused record).
    EInOutError(int code, const std::string& message);

    // The installer's code: one of the table's, kUnmappedSystemError or a refusal of its own.
    int Code() const noexcept { return code_; }
    // The system's error number when the system raised the error (ENOENT, ERROR_SHARING_VIOLATION,
    // ...); 0 for the installer's own errors and for a call that failed without leaving one.
    int SystemError() const noexcept { return systemError_; }
    // The message as the user reads it; the same text as what().
    std::string Message() const { return what(); }

    // The standard message of a code: the table above.
    static std::string MessageForCode(int code);
    // A system error that the table names: `code` with its message, `systemError` kept beside it.
    static EInOutError Mapped(int code, int systemError);
    // A system error outside the table: "I/O error <systemError>", code kUnmappedSystemError. The
    // number may coincide with a code of the table (EIO is 5), so the message is never the table's.
    static EInOutError Unmapped(int systemError);
    // A call that failed but left no system error number. The error still says what failed:
    // `code` is the table's code for the operation, and the message names the call.
    static EInOutError WithoutSystemError(int code, const std::string& call);

private:
    EInOutError(int code, int systemError, const std::string& message);

    int code_;
    int systemError_ = 0;
};
