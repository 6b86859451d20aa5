// POSIX implementation of the running program's part of Os.h: a program here always has its
// standard streams, and a running program's file may be removed.

#include <spawn.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "Os.h"
#include "PathInText.h"

// Passed to posix_spawn, so the child gets this process's environment.
extern char** environ;

namespace os {

void AttachParentConsole() {}

bool StandardErrorIsTerminal() {
    return ::isatty(STDERR_FILENO) == 1;
}

bool CanRemoveRunningProgram() {
    return true;
}

// Links are followed. An execute bit for anyone is enough, and the file's filesystem must not be
// mounted noexec.
bool IsStartable(const std::string& path) {
    struct stat info {};
    struct statvfs disk {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           (info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0 &&
           ::statvfs(path.c_str(), &disk) == 0 && (disk.f_flag & ST_NOEXEC) == 0;
}

// An unset or empty TMPDIR gives "/tmp"; the result always ends in '/', so TMPDIR=/var/tmp gives
// "/var/tmp/".
std::string TemporaryFolder() {
    const char* folder = std::getenv("TMPDIR");
    std::string path = folder != nullptr && *folder != '\0' ? folder : "/tmp";
    if (path.back() != '/') {
        path += '/';
    }
    return path;
}

void WriteProgramText(std::FILE* stream, std::string_view text) {
    const std::string bytes = WithoutPathMarks(text);
    std::fwrite(bytes.data(), 1, bytes.size(), stream);
}

// argv[0] is dropped; argc 1 gives no arguments.
std::vector<std::string> ProgramArguments(int argc, char** argv) {
    return std::vector<std::string>(argv + 1, argv + argc);
}

// The child's argv[0] is the program path. The `strings` vector owns the bytes that `argv` points
// to, so it must outlive the spawn call. The child is not waited for.
void StartProgram(const std::string& program, const std::vector<std::string>& arguments) {
    std::vector<std::string> strings;
    strings.reserve(arguments.size() + 1);
    strings.push_back(program);
    strings.insert(strings.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : strings) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    pid_t child = 0;
    const int error =
        ::posix_spawn(&child, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (error != 0) {
        throw ErrorFromSystem(error);
    }
}

// The result is ignored, since a running program's file can be unlinked here.
void RemoveWhenPossible(const std::string& path) {
    ::unlink(path.c_str());
}

}  // namespace os
