#include "RunTexts.h"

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
    return "Upravuji soubor " + Capitals(step.gameFile);
}

std::string RestoreStatus(const translation::Step& step) {
    return "Obnovuji soubor " + Capitals(step.gameFile);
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

const char* const kNotGameFolderNotice =
    "Zde neni adresar hry, nebo je nekompletni. Zmente, prosim, cestu ke hre, nebo ji "
    "reinstalujte.";

const char* const kNoBackupNotice =
    "V adresari hry neni zaloha puvodnich souboru: neni co obnovit, nic se nezmenilo.";

std::string HeldFileText(const std::string& name, RunKind run, HeldWhen when) {
    const char* const again = run == RunKind::Install   ? "instalaci"
                              : run == RunKind::Restore ? "obnovu"
                                                        : "odinstalaci";
    // Once files have changed the message ends at "run it again": the next run completes or
    // undoes what this one began.
    return "Soubor " + os::NamedPath(name) +
           " prave pouziva jiny program (bezi hra?). Zavrete ho a spustte " + again + " znovu." +
           (when == HeldWhen::BeforeChanges ? " Nic nebylo zmeneno." : "");
}

std::string WaitingForFileText(const std::string& name) {
    return "Cekam na soubor " + os::NamedPath(name) + "...";
}

std::string RefusedPathText(const std::string& gameFolder) {
    return "Souborovy system neprijal cestu ke slozce hry (" + os::NamedPath(gameFolder) +
           "): je pro nej prilis dlouha. Presunte hru do kratsi cesty. Nic nebylo zmeneno.";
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
    return "Soubor " + name +
           " nelze zapsat (patri jinemu uzivateli?). Spustte odinstalaci jako jeho vlastnik nebo "
           "jako spravce. Nic nebylo zmeneno.";
}

std::string FolderNotWritableForRestore(const std::string& name) {
    return "Slozku " + name +
           " nelze zapsat (patri jinemu uzivateli?). Spustte odinstalaci jako jeji vlastnik nebo "
           "jako spravce. Nic nebylo zmeneno.";
}

std::string UninstallWithoutUninstallerNotice(const std::string& program,
                                              const std::string& gameFolder) {
    return std::string(
               "Odinstalator ve slozce cestina-zaloha nelze na tomto disku spustit (disk "
               "nedovoluje spoustet programy).") +
           '\r' + "Cestinu odinstalujete timto instalatorem (ponechte si ho) prikazem:" + '\r' +
           ShellWord(program) + " --restore " + ShellWord(gameFolder);
}

}  // namespace install
