#include "ConsoleRun.h"

#include <exception>
#include <string>

#include "Application.h"
#include "ConsoleObserver.h"
#include "InOutError.h"
#include "Installer.h"
#include "Os.h"
#include "Payload.h"
#include "RunTexts.h"

namespace cli {

namespace {

// The GNU habit for a program without windows: its name, then the message.
constexpr const char* kPrefix = "instalator: ";

// A program whose translation does not fit still carries one: the run would say it is damaged.
TranslationSource SourceOfThisProgram() {
    try {
        return install::ReadProgramPayload(os::ExecutablePath()) ? TranslationSource::Carried
                                                                 : TranslationSource::IntFolder;
    } catch (const EInOutError&) {
        return TranslationSource::Carried;
    }
}

int Install(const std::string& gameFolder, std::ostream& out, ConsoleObserver& observer) {
    // A damaged download stops before the note, as in the window.
    const install::Folders folders = install::FoldersOfThisProgram(gameFolder);
    out << ConsoleLines(install::TranslatorNote()) << '\n' << std::flush;
    install::Install(folders, observer);
    return kSucceeded;
}

int Restore(const std::string& gameFolder, std::ostream& err, ConsoleObserver& observer) {
    if (install::Restore(gameFolder, observer) == install::RestoreOutcome::NoBackup) {
        err << kPrefix << ConsoleLines(install::kNoBackupNotice) << '\n';
        return kNoBackup;
    }
    return kSucceeded;
}

int Status(const std::string& gameFolder, std::ostream& out) {
    for (const install::FileStatus& file :
         install::InspectFolder(install::FoldersOfThisProgram(gameFolder))) {
        out << file.name << ": " << install::FileStateName(file.state) << '\n';
    }
    return kSucceeded;
}

}  // namespace

int RunCommand(const Command& command, std::ostream& out, std::ostream& err, bool errIsTerminal) {
    switch (command.action) {
        case Action::Help:
            out << HelpText(SourceOfThisProgram());
            return kSucceeded;
        case Action::Version:
            out << VersionText();
            return kSucceeded;
        case Action::UsageError:
            err << kPrefix << command.error << '\n' << kPrefix << "napoveda: instalator --help\n";
            return kUsageError;
        case Action::Window:
        case Action::Uninstall:
            err << kPrefix << "tento prikaz otevira okno\n";
            return kUsageError;
        case Action::Install:
        case Action::Restore:
        case Action::Status:
            break;
    }

    ConsoleObserver observer(out, err, errIsTerminal);
    try {
        if (!install::IsGameFolder(command.folder)) {
            err << kPrefix << install::kNotGameFolderNotice << '\n';
            return kNotAGameFolder;
        }
        int status = kSucceeded;
        switch (command.action) {
            case Action::Install:
                status = Install(command.folder, out, observer);
                break;
            case Action::Restore:
                status = Restore(command.folder, err, observer);
                break;
            default:
                return Status(command.folder, out);
        }
        observer.EndProgressLine();
        if (status == kSucceeded) {
            out << "Hotovo\n";
        }
        return status;
    } catch (const std::exception& error) {
        observer.EndProgressLine();
        out << std::flush;
        err << kPrefix << ConsoleLines(vcl::ErrorBoxText(error.what())) << '\n';
        const auto* refusal = dynamic_cast<const EInOutError*>(&error);
        return refusal != nullptr && refusal->Code() == EInOutError::kFolderBusy ? kFolderBusy
                                                                                 : kFailed;
    }
}

}  // namespace cli
