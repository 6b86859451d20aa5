#include "ConsoleRun.h"

#include <exception>
#include <string>

#include "Application.h"
#include "ConsoleObserver.h"
#include "FolderAccess.h"
#include "GameFinder.h"
#include "InOutError.h"
#include "Installer.h"
#include "Os.h"
#include "Payload.h"
#include "RunTexts.h"

namespace cli {

namespace {

// The GNU habit for a program without windows: its name, then the message.
constexpr const char* kPrefix = "instalator: ";

// One line on standard error, after the program's name; passed on at once, as standard error
// is unbuffered.
void ReportLine(TextSink& err, const std::string& line) {
    err.Write(kPrefix + line + '\n');
    err.Flush();
}

// A program whose translation does not fit still carries one: the run would say it is damaged.
TranslationSource SourceOfThisProgram() {
    try {
        return translation::ReadProgramPayload(os::ExecutablePath()) ? TranslationSource::Carried
                                                                     : TranslationSource::IntFolder;
    } catch (const EInOutError&) {
        return TranslationSource::Carried;
    }
}

int Install(const std::string& gameFolder, TextSink& out, ConsoleObserver& observer) {
    // A damaged download stops before the note, as in the window.
    const install::RunInputs folders = install::InputsOfThisProgram(gameFolder);
    // Never a question here: a folder this user may not write stops the run with an error that
    // names it (exit status 1), before anything has changed.
    install::CheckGameFolderAccess(gameFolder, false, false);
    out.Write(ConsoleLines(install::TranslatorNote()) + '\n');
    out.Flush();
    install::Install(folders, observer);
    return kSucceeded;
}

int Restore(const std::string& gameFolder, TextSink& err, ConsoleObserver& observer) {
    if (install::Restore(gameFolder, observer) == install::RestoreOutcome::NoBackup) {
        ReportLine(err, ConsoleLines(install::kNoBackupNotice));
        return kNoBackup;
    }
    return kSucceeded;
}

int Status(const std::string& gameFolder, TextSink& out) {
    // A file of another release is named by the state, not refused.
    for (const install::FileStatus& file :
         install::InspectFolder(install::TranslationOfThisProgram(gameFolder))) {
        const bool named = file.state == install::FileState::Original ||
                           file.state == install::FileState::Translated ||
                           file.state == install::FileState::PartlyTranslated;
        const std::string release =
            named && !file.release.empty() ? " (" + file.release + ")" : std::string();
        out.Write(file.name + ": " + install::FileStateName(file.state) + release + '\n');
    }
    return kSucceeded;
}

// The finder's time here: a packager's script waits no longer for a mount that does not answer.
constexpr std::chrono::milliseconds kFindLimit{5000};

int Find(TextSink& out) {
    const std::vector<find::FoundGame> found = find::FindGames(kFindLimit);
    for (const find::FoundGame& game : found) {
        out.Write(game.folder + '\n');
    }
    return found.empty() ? kNotAGameFolder : kSucceeded;
}

}  // namespace

int RunCommand(const Command& command, TextSink& out, TextSink& err, bool errIsTerminal) {
    switch (command.action) {
        case Action::Help:
            out.Write(HelpText(SourceOfThisProgram()));
            return kSucceeded;
        case Action::Version:
            out.Write(VersionText());
            return kSucceeded;
        case Action::Find:
            return Find(out);
        case Action::UsageError:
            ReportLine(err, command.error);
            ReportLine(err, "napoveda: instalator --help");
            return kUsageError;
        case Action::Window:
        case Action::Uninstall:
        case Action::ElevatedWindow:
            ReportLine(err, "tento prikaz otevira okno");
            return kUsageError;
        case Action::Install:
        case Action::Restore:
        case Action::Status:
            break;
    }

    ConsoleObserver observer(out, err, errIsTerminal);
    try {
        if (!install::IsGameFolder(command.folder)) {
            ReportLine(err, install::kNotGameFolderNotice);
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
            out.Write("Hotovo\n");
        }
        return status;
    } catch (const std::exception& error) {
        observer.EndProgressLine();
        out.Flush();
        ReportLine(err, ConsoleLines(vcl::ErrorBoxText(error.what())));
        const auto* refusal = dynamic_cast<const EInOutError*>(&error);
        const int code = refusal != nullptr ? refusal->Code() : 0;
        if (code == EInOutError::kFolderBusy) {
            return kFolderBusy;
        }
        if (code == EInOutError::kOtherRelease || code == EInOutError::kReleaseNotServed) {
            return kOtherRelease;
        }
        return kFailed;
    }
}

}  // namespace cli
