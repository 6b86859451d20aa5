#include <cstdio>
#include <string>
#include <vector>

#include "Application.h"
#include "CommandLine.h"
#include "ConsoleRun.h"
#include "Os.h"
#include "Payload.h"
#include "Project1.h"
#include "TextSink.h"
#include "Uninstaller.h"

namespace {

// What makes this program one that `vorna-int pack` appends a translation to.
constexpr char kInstallerMark[] = "VORNA-CESTINA:instalator-s-prekladem";
static_assert(translation::IsInstallerMark(kInstallerMark));
// And what tells pack that it reads the payload's version 2.
constexpr char kPayloadVersion2Mark[] = "VORNA-CESTINA:cte-preklad-verze-2";
static_assert(translation::IsPayloadVersion2Mark(kPayloadVersion2Mark));

}  // namespace

// Without arguments the program opens its window (the uninstaller's, when it runs under that
// name); with arguments it runs without windows and reports through its exit status.
int main(int argc, char** argv) {
    // Read once, so that neither the compiler nor the linker leaves the mark out.
    [[maybe_unused]] const char* volatile mark = kInstallerMark;
    [[maybe_unused]] const char* volatile version2Mark = kPayloadVersion2Mark;
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (!arguments.empty()) {
        os::AttachParentConsole();
    }
    const cli::Command command = cli::ParseCommandLine(arguments);
    int status = 0;
    switch (command.action) {
        case cli::Action::Window:
            // What start-up raises (a window the system would not make) is shown in the error
            // box, and the program ends, as the run-time library of the designer's programs does.
            status = 1;
            vcl::Dispatch([&status] {
                status = IsUninstallerPath(os::ExecutablePath()) ? StartUninstaller() : Project1();
            });
            break;
        case cli::Action::ElevatedWindow:
            status = 1;
            vcl::Dispatch([&status, &command] { status = ElevatedProject1(command.folder); });
            break;
        case cli::Action::Uninstall:
            status = 1;
            vcl::Dispatch([&status, &command] { status = UninstallerProject(command.folder); });
            break;
        case cli::Action::Install:
        case cli::Action::Restore:
        case cli::Action::Status:
        case cli::Action::Find:
        case cli::Action::Help:
        case cli::Action::Version:
        case cli::Action::UsageError: {
            // No window and no windowing system: a packager's script may run without a display.
            cli::FileSink out(stdout);
            cli::FileSink err(stderr);
            return cli::RunCommand(command, out, err, os::StandardErrorIsTerminal());
        }
    }
    vcl::ReleaseApplication();
    return status;
}
