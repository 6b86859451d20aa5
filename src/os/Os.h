#pragma once

// The installer's only window onto the operating system: files, paths, copying and volumes.
//
// Implemented once per OS family (File*, Paths*, Volumes*, Program*, Memory*: Posix and Win32);
// the CMake source list picks one. What is the same on every system is written once beside them.
// Nothing here exposes an OS header or type. Every failure is raised as EInOutError, with the
// system's error translated to the installer's numbering (see InOutError.h).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "InOutError.h"

namespace os {

// An open file. Closing on destruction ignores errors; call Close() to have them raised.
class File {
public:
    enum class Access {
        // Read only; others may read the file meanwhile, not write it.
        ReadShared,
        // Read and write an existing file without truncating it; others may read and write it.
        // Never creates a file. A file marked read-only is refused even for an administrator.
        Update,
        // Read and write; empties an existing file or creates a new one (what is written can be
        // read back). Read-only files are refused.
        Replace,
    };

    // Opens `path`. When the exact name is missing, the one entry of its folder whose name differs
    // only in letter case is opened instead (game folders copied from old media hold "VORNA.DAT").
    static File Open(const std::string& path, Access access);

    File() = default;
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File();

    bool IsOpen() const noexcept { return handle_ != kNoHandle; }
    void Close();

    std::int64_t Size() const;

    // Sequential access at the file position, one system call each.
    void Seek(std::int64_t offset);
    // Returns the number of bytes read; 0 at or past the end.
    std::size_t Read(void* buffer, std::size_t count);
    // Returns the number of bytes the system wrote (a full disk may write fewer).
    std::size_t Write(const void* buffer, std::size_t count);

    // Positioned access that leaves the file position alone. ReadAt reads until it has `count`
    // bytes or reaches the end, in as many calls as the system needs: fewer than `count` means
    // the end came first (0 at or past it). Callers never loop around it.
    std::size_t ReadAt(std::int64_t offset, void* buffer, std::size_t count) const;
    std::size_t WriteAt(std::int64_t offset, const void* buffer, std::size_t count);
    // ReadAt, with what lies past the end read as zero bytes: for a file that may have shrunk
    // since its size was taken.
    void ReadAtZeroFilled(std::int64_t offset, void* buffer, std::size_t count) const;
    // ReadAt into a string: `count` bytes at `offset`, fewer at the file's end.
    std::string ReadStringAt(std::int64_t offset, std::size_t count) const;

    // All `count` bytes, at the file position or at `offset`, in as many calls as the system
    // needs; raises "Disk full" when it writes none of what is left.
    void WriteAll(const void* buffer, std::size_t count);
    void WriteAllAt(std::int64_t offset, const void* buffer, std::size_t count);

    // Copies what follows this file's position, at most `count` bytes, to `output` at its
    // position, both positions moving on; returns how many bytes it copied (fewer when this file
    // ends first). Linux copies inside the system (copy_file_range: the bytes never pass through
    // the program, and file systems that can share blocks do), every other case through a
    // buffer. Raises "Disk full" as WriteAll does.
    std::int64_t CopyTo(File& output, std::int64_t count);

    // Pushes what was written to stable storage.
    void Flush();

    // Sets aside the space that writing `count` bytes at `offset` needs, without changing the
    // file's size, so that a full disk shows before anything is written. Raises when the system
    // cannot promise the space (the disk is full, the file may not grow that far, or the file
    // system has no way to reserve); nothing is reserved then.
    void Reserve(std::int64_t offset, std::int64_t count);
    // Cuts the file to `size` bytes, or extends it with zero bytes; the file position stays.
    void Resize(std::int64_t size);

private:
    static constexpr std::intptr_t kNoHandle = -1;
    explicit File(std::intptr_t handle) : handle_(handle) {}
    // Closes a handle, ignoring errors: destruction and replacement have no way to report them.
    // One per OS family; the rest of the class's ownership lives in File.cpp.
    static void Release(std::intptr_t handle) noexcept;

    std::intptr_t handle_ = kNoHandle;
};

// The path separator of this system ('\\' or '/').
char PathSeparator();

// `folder` ending in a separator: kept when it ends in '/' or the system's own, else the system's
// added. An empty folder (the current one) stays empty.
std::string WithSeparator(std::string folder);

// Whether two file names are the same but for the letter case of A to Z, as the game's files are
// matched on every system (other bytes, those of a code page's letters too, must be equal).
bool SameNameIgnoringCase(std::string_view a, std::string_view b);

// The whole file, as large as it was when opened (less when it shrinks meanwhile).
std::string ReadWholeFile(const std::string& path);

// Writes `bytes` as the file `name` in `folder` (ending in a separator) durably: a temporary file
// beside it, flushed, renamed over the target, the folder flushed. On failure the temporary file
// is removed and the target is as it was.
void WriteFileDurably(const std::string& folder, const std::string& name, std::string_view bytes);
// The same with the bytes written to the temporary file by `write`.
void WriteFileDurably(const std::string& folder, const std::string& name,
                      const std::function<void(File&)>& write);

// `folder` (ending in a separator) followed by `relative`, each of whose names is matched without
// regard to case where the exact name is missing and exactly one entry differs only in case.
// Names that match nothing are kept as they are, so opening the result reports them missing.
std::string ResolveIgnoringCase(const std::string& folder, const std::string& relative);

// Whether a file (not a folder) exists at `path`, matched as File::Open matches it.
bool FileExists(const std::string& path);

// Copies `source` over `target`, replacing it when it exists and creating it when it does not.
// The copy is written to a temporary file beside the target, flushed and renamed over it, so the
// old target stays whole until the new one is on disk. A read-only target is refused. The new
// file takes the old target's permissions, or the source's when there was no target.
void CopyFileOver(const std::string& source, const std::string& target);
// The same with only the first `count` bytes of `source` (all of it when it is shorter).
void CopyFileOver(const std::string& source, const std::string& target, std::int64_t count);

// When a copy must be on disk: before CopyFileOver returns, or whenever the system writes it back
// (on POSIX systems; Windows flushes every copy). The second is for a large file that nothing
// depends on surviving a crash, whose flush would cost more than everything else a run writes.
enum class CopyFlush { kBeforeReturn, kBySystem };
void CopyFileOver(const std::string& source, const std::string& target, std::int64_t count,
                  CopyFlush flush);
// `bytes` over `target`, as CopyFileOver puts a file's. A new file takes the permissions of the
// file at `permissionsOf`, or the usual ones when that is empty.
void WriteFileOver(std::string_view bytes, const std::string& target,
                   const std::string& permissionsOf = std::string());

// Whether a folder exists at `path` (a trailing separator allowed).
bool FolderExists(const std::string& path);

// Whether `path` (no trailing separator) is a link to elsewhere rather than a file or folder of
// its own: a symbolic link; on Windows also a junction or any other reparse point. Removing a file
// through such a folder would remove it wherever the link leads.
bool IsLink(const std::string& path);

// Creates the folder `path` in an existing folder; an existing folder is left as it is.
void CreateFolder(const std::string& path);
// The same, creating the folders that lead to it first where they are missing.
void CreateFolders(const std::string& path);

// Removes the empty folder `path`.
void RemoveFolder(const std::string& path);

// Removes the file `path`; false when there was none.
bool RemoveFile(const std::string& path);

// Puts `source` in the place of `target` in one step, replacing a target that exists: a reader
// sees the old file or the new one, never a mix. Both lie in the same folder. The rename is on
// stable storage once the folder is flushed.
void RenameOver(const std::string& source, const std::string& target);

// Pushes the folder's entries (files created, renamed, removed in it) to stable storage.
void FlushFolder(const std::string& folder);

// The names of the files (not folders) in `folder`, sorted by byte value.
std::vector<std::string> FilesIn(const std::string& folder);

// Tests only: called before every operation that changes a file or folder on disk (a write, a
// flush, a resize, a file emptied or created, a rename, a removal, a folder created), so that a
// test can fail the n-th of them or end the process there. Null (the default) calls nothing. The
// hook is called by one thread at a time; set it while no operation runs.
using MutationHook = void (*)();
void SetMutationHook(MutationHook hook);

// The folder that holds the running executable, ending in a separator.
std::string ExecutableFolder();

// The folder part of `path`, up to and with its last separator ('/' or the system's); empty when
// it has none.
std::string FolderOf(const std::string& path);

// The running executable's full path: the file the player started, which for the Linux bundle
// is the launcher's file, not the loader that runs the program (VORNA_PROGRAM_FILE).
std::string ExecutablePath();

// The user's home folder, without a trailing separator.
std::string HomeFolder();

// The folder this system shows as the Windows path `windowsPath` ("c:\\vorna\\"): on Windows the
// path itself; elsewhere the folder that Wine's default prefix maps it to
// ("<home>/.wine/drive_c/vorna/"), with the path's separators turned into this system's.
std::string FromWindowsPath(const std::string& windowsPath);

// The process's current folder: a full path without a trailing separator, except for a root,
// which ends in one.
std::string CurrentFolder();
void SetCurrentFolder(const std::string& folder);

// The names of the subfolders of `folder`, sorted by byte value; hidden ones included.
std::vector<std::string> Subfolders(const std::string& folder);

// The volumes the user can choose from: drive roots on Windows; on other systems the root "/"
// first, then the mount points of real file systems, sorted.
std::vector<std::string> Volumes();

// Translates a system error number (not 0) to an EInOutError of the installer's numbering.
EInOutError ErrorFromSystem(int systemError);

// The error of a failed system call, from the error number it left (GetLastError, errno). A call
// that failed but left 0 still raises an error that says what failed: `codeWithoutNumber`, the
// table's code for the operation, with a message that names `call`.
EInOutError ErrorOfFailedCall(const char* call, int systemError, int codeWithoutNumber);

// The running program, its console and its processes (ProgramPosix.cpp, ProgramWin32.cpp).

// Connects a program that has no console of its own (the Windows program is built without one)
// to the console it was started from, so that what it prints and its exit status reach it.
// Standard streams that were redirected (to a file or a pipe) are kept. Nothing to do elsewhere.
void AttachParentConsole();

// Whether the standard error stream is a terminal (where a progress line may be redrawn).
bool StandardErrorIsTerminal();

// Whether a running program's own file can be removed while it runs (not on Windows).
bool CanRemoveRunningProgram();

// The folder for temporary files, ending in a separator.
std::string TemporaryFolder();

// Starts `program` with `arguments` (each passed as one argument) and returns without waiting.
void StartProgram(const std::string& program, const std::vector<std::string>& arguments);

// `arguments` as one Windows command line, each quoted so that the C run-time library (and
// CommandLineToArgvW) splits the line into exactly these arguments again: spaces, quotes and
// trailing backslashes ("C:\Program Files\Vorna\") kept.
std::string WindowsCommandLine(const std::vector<std::string>& arguments);

// The rights of the running program (RightsPosix.cpp, RightsWin32.cpp).

// Whether the process may create files in a folder, and if not, why.
enum class CreateAccess {
    Allowed,
    // The system refuses this user: another user (an administrator) may be allowed.
    Denied,
    // A medium or volume nobody may write (a CD, a read-only mount): no user's rights help.
    ReadOnlyMedium,
};

// Whether the process may create files in the existing `folder`: a file of a name of its own is
// created there and removed at once, so nothing stays behind (on Windows the system removes it
// even when the process dies in between). Whether each file in it may be written is not asked.
// Not a change for SetMutationHook. Errors other than a refusal are raised.
CreateAccess MayCreateFilesIn(const std::string& folder);

enum class Elevation {
    // With the administrator's rights: an elevated process on Windows, root elsewhere.
    Elevated,
    NotElevated,
    // The system cannot say (Windows XP, which knows no elevation).
    Unknown,
};
Elevation ProcessElevation();

// Whether StartProgramElevated can ask the user for the administrator's rights (Windows).
bool CanStartElevated();

// Starts `program` with `arguments` as an administrator, as the user confirms it (the system's
// elevation prompt, or the "Run as" dialog on Windows XP), and returns without waiting: true
// when it was started, false when the user refused. Other failures are raised.
bool StartProgramElevated(const std::string& program, const std::vector<std::string>& arguments);

// Removes `path` as soon as the system allows, raising nothing: on Windows, where the file of a
// running program cannot go, when the system next starts (where the user may not schedule that,
// it stays behind in the temporary folder); elsewhere at once.
void RemoveWhenPossible(const std::string& path);

// Memory for data held in bulk for a while, such as a script read whole (MemoryPosix.cpp,
// MemoryWin32.cpp): zero-filled pages straight from the system, in large pages where the system
// offers them. A process's first touch of each small page costs more than copying the page's
// bytes (on a virtual machine many times more), so bulk data kept in small pages costs more to
// place than to read.
class BulkMemory {
public:
    // One large page where the system has them: memory starts on this boundary, and each whole
    // granule of it may be one large page.
    static constexpr std::size_t kGranule = 2 * 1024 * 1024;

    // At least `size` bytes (rounded up to whole small pages). Raises std::bad_alloc when the
    // system has no memory to give.
    explicit BulkMemory(std::size_t size);
    BulkMemory(BulkMemory&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)),
          size_(std::exchange(other.size_, 0)),
          mapping_(std::exchange(other.mapping_, nullptr)),
          mappingSize_(std::exchange(other.mappingSize_, 0)) {}
    BulkMemory& operator=(BulkMemory&& other) = delete;
    BulkMemory(const BulkMemory&) = delete;
    BulkMemory& operator=(const BulkMemory&) = delete;
    ~BulkMemory();

    char* Data() const noexcept { return data_; }
    std::size_t Size() const noexcept { return size_; }

private:
    char* data_ = nullptr;
    std::size_t size_ = 0;
    // What the system handed out, which may start before `data_` (kept to give it all back).
    void* mapping_ = nullptr;
    std::size_t mappingSize_ = 0;
};

}  // namespace os
