#include "RunTexts.h"

#include "Messages.h"
#include "PathInText.h"

#ifndef VORNA_TRANSLATOR_EMAIL
#error "VORNA_TRANSLATOR_EMAIL is set by the build"
#endif

namespace install {
namespace {

// The game file's name as the status line shows it, in capitals (its names are ASCII).
std::string Capitals(const char* name) {
    std::string capitals(name);
    for (char& c : capitals) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return capitals;
}

}  // namespace

std::string StepStatus(const translation::Step& step) {
    return messages::Fill<messages::Id::Patching>(Capitals(step.gameFile));
}

std::string RestoreStatus(const translation::Step& step) {
    return messages::Fill<messages::Id::Restoring>(Capitals(step.gameFile));
}

std::string TranslatorNote() {
    return std::string("Ahoj, mam jenom par poznamek, nez se pustime do instalace.") + '\r' +
           "Cestina je temer sest let stara a podle toho take vypada.Neni tam diakritika a take "
           "terminologie a preklad nekterych nazvu kouzel se zcela neshoduje s dilem tretim. "
           "Nicmene alespon s dilem druhym se cestine shodovat bude (jeste kontroluji poslednich "
           "par souboru)." +
           '\r' +
           "Jsou prelozeny i odpovedi na otazky, nekde jsou i jine hadanky.Jakekoliv pripominky "
           "ci navrhy posilejte na adresu " VORNA_TRANSLATOR_EMAIL +
           '\r' + "Preji mnoho uspechu v prvnim dilu teto vynikajici trilogie." + '\r' + '\r' +
           "              Tvilsander";
}

const char* const kNotGameFolderNotice = messages::Text(messages::Id::NotGameFolder);

const char* const kNoBackupNotice = messages::Text(messages::Id::NoBackupNotice);

std::vector<std::string> ShownMessages() {
    std::vector<std::string> shown;
    for (const messages::Message& message : messages::All()) {
        shown.emplace_back(message.text);
    }
    for (const translation::Step& step : translation::Steps()) {
        shown.push_back(StepStatus(step));
        shown.push_back(RestoreStatus(step));
    }
    return shown;
}

std::string HeldFileText(const std::string& name, RunKind run, HeldWhen when) {
    const char* const again = run == RunKind::Install   ? "instalaci"
                              : run == RunKind::Restore ? "obnovu"
                                                        : "odinstalaci";
    // Once files have changed the message ends at "run it again": the next run completes or
    // undoes what this one began.
    return when == HeldWhen::BeforeChanges
               ? messages::Fill<messages::Id::HeldBeforeChanges>(os::NamedPath(name), again)
               : messages::Fill<messages::Id::HeldDuringRun>(os::NamedPath(name), again);
}

std::string WaitingForFileText(const std::string& name) {
    return messages::Fill<messages::Id::WaitingForFile>(os::NamedPath(name));
}

std::string RefusedPathText(const std::string& gameFolder) {
    return messages::Fill<messages::Id::PathRefusedAt>(os::NamedPath(gameFolder));
}

namespace {

// A name as one word of a shell's command line: quoted where it holds anything but letters,
// digits and the few signs that mean nothing there.
std::string ShellWord(const std::string& word) {
    if (!word.empty() &&
        word.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                               "0123456789/._-+:=,@%") == std::string::npos) {
        return word;
    }
    std::string quoted = "'";
    for (const char c : word) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

}  // namespace

std::string FileNotWritableForRestore(const std::string& name) {
    return messages::Fill<messages::Id::FileNotWritableForRestore>(name);
}

std::string FolderNotWritableForRestore(const std::string& name) {
    return messages::Fill<messages::Id::FolderNotWritableForRestore>(name);
}

std::string UninstallWithoutUninstallerNotice(const std::string& program,
                                              const std::string& gameFolder) {
    return std::string(messages::Text(messages::Id::UninstallerCannotStart)) + '\r' +
           messages::Text(messages::Id::UninstallCommandFollows) + '\r' + ShellWord(program) +
           " --restore " + ShellWord(gameFolder);
}

}  // namespace install
