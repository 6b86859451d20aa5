// The Linux program as one file for every distribution: this static launcher carries the
// program with every library it maps (Debian's Qt, the C library and its loader), Qt's xcb
// plugin and the window's font in a section of its own image, unpacks them once into the cache
// folder (CacheFolder.h) and runs the program through the carried loader, so that nothing of the
// host is needed but the kernel and a display, and nothing of the host's libraries is mapped.

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/statvfs.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "BundleImage.h"
#include "CacheFolder.h"
#include "LaunchError.h"
#include "Messages.h"
#include "Report.h"

namespace launcher {
namespace {

// What makes this file one that `vorna-int pack` appends a translation to: the program itself
// lies compressed in the image, so the launcher carries the program's marks (src/app/main.cpp):
// that it is the installer, and that it reads the payload's second version. pack of the bundle
// in the release test fails when they differ from the program's.
constexpr char kInstallerMark[] = "VORNA-CESTINA:instalator-s-prekladem";
constexpr char kPayloadVersion2Mark[] = "VORNA-CESTINA:cte-preklad-verze-2";

// The carried folder's layout (scripts/release/bundle.sh makes it).
constexpr const char* kLoader = "ld-linux-x86-64.so.2";
constexpr const char* kProgram = "instalator";
// What the program reads as its own path (os::ExecutablePath): this file, not the loader.
constexpr const char* kProgramFileVariable = "VORNA_PROGRAM_FILE";
// A folder to start as it is, unchecked and never unpacked (a player's own libraries).
constexpr const char* kFolderVariable = "VORNA_BUNDLE_DIR";
// The status of a start that never reached the program, as a shell gives it.
constexpr int kNotStarted = 127;

std::string SelfPath() {
    char path[PATH_MAX];
    if (::realpath("/proc/self/exe", path) == nullptr) {
        throw LaunchError{messages::Fill<messages::Id::OwnFileUnknown>(SystemText(errno))};
    }
    return path;
}

std::string NameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Whether these arguments open a window (the program's command line: none, --uninstall, or
// --elevated, the window started again for a protected folder).
bool OpensWindow(int argc, char** argv) {
    return argc < 2 || std::strncmp(argv[1], "--uninstall", 11) == 0 ||
           std::strncmp(argv[1], "--elevated", 10) == 0;
}

// Whether DISPLAY names a server that answers: a local one (":N") is tried on its socket; any
// other form is left to the program.
void CheckDisplay(const std::string& programName) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || display[0] == '\0') {
        throw LaunchError{messages::Fill<messages::Id::NoDisplay>(programName)};
    }
    if (display[0] != ':') {
        return;
    }
    const std::string number(display + 1, std::strcspn(display + 1, "."));
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) {
        return;
    }
    const std::string socketPath = "/tmp/.X11-unix/X" + number;
    for (const bool abstract : {true, false}) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            return;
        }
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::size_t at = abstract ? 1 : 0;
        std::memcpy(address.sun_path + at, socketPath.c_str(), socketPath.size());
        const auto length =
            static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + at + socketPath.size());
        const bool reached =
            ::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0;
        ::close(fd);
        if (reached) {
            return;
        }
    }
    throw LaunchError{messages::Fill<messages::Id::DisplayUnreachable>(display)};
}

// The environment the program runs in: nothing that would pull in the host's libraries or
// plugins; the carried folder's conversions and fonts; this file as the program's own.
void PrepareEnvironment(const std::string& folder, const std::string& self) {
    for (const char* name : {"LD_PRELOAD", "LD_LIBRARY_PATH", "LD_AUDIT", "QT_PLUGIN_PATH",
                             "QT_QPA_PLATFORM_PLUGIN_PATH", "QT_QPA_PLATFORMTHEME",
                             "QT_STYLE_OVERRIDE", "QT_QPA_GENERIC_PLUGINS"}) {
        ::unsetenv(name);
    }
    ::setenv("GCONV_PATH", (folder + "/gconv").c_str(), 1);
    ::setenv("FONTCONFIG_FILE", (folder + "/fonts/fonts.conf").c_str(), 1);
    // Only the xcb plugin travels (X11 and XWayland); offscreen too, for scripted checks.
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform == nullptr || std::strcmp(platform, "offscreen") != 0) {
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    }
    ::setenv(kProgramFileVariable, self.c_str(), 1);
}

[[noreturn]] void Run(const std::string& folder, int argc, char** argv) {
    const std::string loader = folder + "/" + kLoader;
    const std::string program = folder + "/" + kProgram;
    std::vector<char*> arguments;
    std::string argv0 = argc > 0 ? argv[0] : kProgram;
    std::string inhibit = "--inhibit-cache";
    std::string argv0Option = "--argv0";
    arguments.push_back(const_cast<char*>(loader.c_str()));
    arguments.push_back(inhibit.data());
    arguments.push_back(argv0Option.data());
    arguments.push_back(argv0.data());
    arguments.push_back(const_cast<char*>(program.c_str()));
    for (int i = 1; i < argc; ++i) {
        arguments.push_back(argv[i]);
    }
    arguments.push_back(nullptr);
    ::execv(loader.c_str(), arguments.data());
    const int error = errno;
    struct statvfs volume {};
    if (error == EACCES && ::statvfs(folder.c_str(), &volume) == 0 &&
        (volume.f_flag & ST_NOEXEC) != 0) {
        throw LaunchError{messages::Fill<messages::Id::CacheNoExec>(folder)};
    }
    throw LaunchError{messages::Fill<messages::Id::CannotStart>(program, SystemText(error))};
}

int Launch(int argc, char** argv, std::string& programName) {
    const std::string self = SelfPath();
    programName = NameOf(self);
    std::string folder;
    if (const char* given = std::getenv(kFolderVariable); given != nullptr && given[0] != '\0') {
        if (given[0] != '/') {
            throw LaunchError{messages::Fill<messages::Id::NotAbsolute>(kFolderVariable, given)};
        }
        folder = given;
    } else {
        const int fd = ::open(self.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            throw LaunchError{messages::Fill<messages::Id::CannotRead>(self, SystemText(errno))};
        }
        const BundleImage image = ReadBundleImage(fd, self);
        folder = PrepareCacheFolder(fd, image, self);
        ::close(fd);
    }
    if (OpensWindow(argc, argv)) {
        CheckDisplay(programName);
    }
    PrepareEnvironment(folder, self);
    Run(folder, argc, argv);
}

}  // namespace

std::string SystemText(int error) {
    return std::strerror(error);
}

}  // namespace launcher

int main(int argc, char** argv) {
    // Read once, so that neither the compiler nor the linker leaves the mark out.
    [[maybe_unused]] const char* volatile mark = launcher::kInstallerMark;
    [[maybe_unused]] const char* volatile version2Mark = launcher::kPayloadVersion2Mark;
    std::string programName = argc > 0 ? launcher::NameOf(argv[0]) : "instalator";
    try {
        return launcher::Launch(argc, argv, programName);
    } catch (const launcher::LaunchError& error) {
        launcher::ReportFailure(programName, error.message);
    } catch (const std::exception& error) {
        launcher::ReportFailure(programName, error.what());
    }
    return launcher::kNotStarted;
}
