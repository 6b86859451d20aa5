#pragma once

// Every text the program shows a player in its own words, in one list: the errors, the notices,
// the status lines of the windows, the Linux file's start and the command line's refusals
// (plain ASCII Czech, a few English words of the old program). A text names what it is about
// through placeholders in braces, "{soubor}", "{slozka}", filled in order by Fill. The players'
// guide has a row for each (a test reads this list), so a text changed or added here is one
// place to change it.
//
// install::ShownMessages lists these with the status line of each step filled in.

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <span>
#include <string>
#include <string_view>

namespace messages {

enum class Id {
    // The file errors' standard messages (EInOutError's codes).
    FileNotFound,
    InvalidFilename,
    TooManyOpenFiles,
    AccessDenied,
    ReadBeyondEnd,
    DiskFull,
    InvalidNumber,
    OtherIoError,
    NoErrorNumber,
    // The engine's refusals and its notice.
    InvalidBlockRecord,
    InvalidGuardedRecord,
    SizeMismatch,
    // The run's refusals, before anything changes.
    NotGameFolder,
    FolderBusy,
    DamagedInstaller,
    MissingScripts,
    FolderNotWritable,
    FileHeld,
    PathRefused,
    PathRefusedAt,
    TwoNamesDifferInCase,
    HeldBeforeChanges,
    HeldDuringRun,
    WaitingForFile,
    NeedsAdministrator,
    NotWritableEvenAsAdministrator,
    ReadOnlyMedium,
    ElevationQuestion,
    OtherRelease,
    ReleaseNotServed,
    // The backup and the restore.
    StaleBackup,
    StaleBackupFile,
    DamagedBackup,
    DamagedBackupAt,
    NotRestored,
    NoBackup,
    NoBackupNotice,
    FileNotWritableForRestore,
    FolderNotWritableForRestore,
    // The status lines of a run's steps, and the windows' own lines.
    Patching,
    Restoring,
    ChoosePath,
    GameFound,
    Done,
    UninstallerHint,
    NothingToRestore,
    UninstallerCannotStart,
    UninstallCommandFollows,
    // The Linux file's start (the launcher).
    DownloadDamaged,
    CacheNotWritable,
    NoCacheHome,
    CacheChanging,
    OwnFileUnknown,
    NoDisplay,
    DisplayUnreachable,
    CacheNoExec,
    CannotStart,
    NotAbsolute,
    CannotRead,
    CannotUnpack,
    NoMemory,
    // The command line's refusals.
    OneCommand,
    EmptyFolder,
    UnknownArgument,
    FolderWithoutSilent,
    MissingSilentFolder,
    MissingFolderAfter,
};

struct Message {
    Id id;
    // The text as shown, with its placeholders.
    const char* text;
};

// Every message, in the order of Id.
inline constexpr Message kAll[] = {
    {Id::FileNotFound, "File not found"},
    {Id::InvalidFilename, "Invalid filename"},
    {Id::TooManyOpenFiles, "Too many open files"},
    {Id::AccessDenied, "File access denied"},
    {Id::ReadBeyondEnd, "Read beyond end of file"},
    {Id::DiskFull, "Disk full"},
    {Id::InvalidNumber, "Invalid numeric input"},
    {Id::OtherIoError, "I/O error {cislo}"},
    {Id::NoErrorNumber, "{chyba} ({funkce} gave no error number)"},
    {Id::InvalidBlockRecord,
     "Invalid block record at offset {posun}: its lines do not add up to the length {delka}"},
    {Id::InvalidGuardedRecord,
     "Invalid patch record at offset {posun}: the replacement is shorter than the expected bytes"},
    {Id::SizeMismatch, "Nesedi velikost souboru, ale zkusim instalovat dale..."},
    {Id::NotGameFolder,
     "Zde neni adresar hry, nebo je nekompletni. Zmente, prosim, cestu ke hre, nebo ji "
     "reinstalujte."},
    {Id::FolderBusy, "V teto slozce prave probiha jina instalace nebo odinstalace."},
    {Id::DamagedInstaller, "Instalator je poskozeny (neuplne stazeny?). Stahnete ho prosim znovu."},
    {Id::MissingScripts, "Vedle programu chybi slozka int: rozbalte prosim cely archiv."},
    {Id::FolderNotWritable, "Do slozky hry nelze zapisovat."},
    {Id::FileHeld, "Soubor hry prave pouziva jiny program (bezi hra?)."},
    {Id::PathRefused, "Souborovy system neprijal cestu ke slozce hry (je prilis dlouha)."},
    {Id::PathRefusedAt,
     "Souborovy system neprijal cestu ke slozce hry ({slozka}): je pro nej prilis dlouha. "
     "Presunte hru do kratsi cesty. Nic nebylo zmeneno."},
    {Id::TwoNamesDifferInCase,
     "Ve slozce {slozka} jsou soubory {soubor} a {soubor}, jejichz jmena se lisi jen velikosti "
     "pismen: nelze poznat, ktery z nich je ten pravy. Jeden z nich prejmenujte nebo presunte "
     "jinam."},
    {Id::HeldBeforeChanges,
     "Soubor {soubor} prave pouziva jiny program (bezi hra?). Zavrete ho a spustte {beh} znovu. "
     "Nic nebylo zmeneno."},
    {Id::HeldDuringRun,
     "Soubor {soubor} prave pouziva jiny program (bezi hra?). Zavrete ho a spustte {beh} znovu."},
    {Id::WaitingForFile, "Cekam na soubor {soubor}..."},
    {Id::NeedsAdministrator,
     "Do slozky hry nelze zapisovat ({slozka}): instalace potrebuje prava spravce. Nic nebylo "
     "zmeneno."},
    {Id::NotWritableEvenAsAdministrator,
     "Do slozky hry nelze zapisovat ani s pravy spravce ({slozka}). Nic nebylo zmeneno."},
    {Id::ReadOnlyMedium, "Slozka hry je na disku jen pro cteni ({slozka}). Nic nebylo zmeneno."},
    {Id::ElevationQuestion,
     "Slozka hry je chranena ({slozka}). Spustit instalator znovu jako spravce?"},
    {Id::OtherRelease,
     "Soubor {soubor} je z jineho vydani hry, nez pro ktere je tento preklad. Nic nebylo "
     "zmeneno."},
    {Id::ReleaseNotServed,
     "Zaloha souboru {soubor} vraci puvodni soubor z vydani hry, pro ktere tento preklad uz "
     "neni. Nic nebylo zmeneno."},
    {Id::StaleBackup, "Zaloha nesedi k souborum hry, obnova neprobehla"},
    {Id::StaleBackupFile,
     "Zaloha nesedi k souboru {soubor} (byl zmenen jinak nebo chybi), obnova neprobehla"},
    {Id::DamagedBackup, "Zaloha je poskozena, nic nebylo zmeneno"},
    {Id::DamagedBackupAt, "Zaloha je poskozena ({zaloha}), nic nebylo zmeneno"},
    {Id::NotRestored, "Soubor {soubor} se nepodarilo obnovit podle zalohy"},
    {Id::NoBackup, "Neni zadna zaloha k obnoveni"},
    {Id::NoBackupNotice,
     "V adresari hry neni zaloha puvodnich souboru: neni co obnovit, nic se nezmenilo."},
    {Id::FileNotWritableForRestore,
     "Soubor {soubor} nelze zapsat (patri jinemu uzivateli?). Spustte odinstalaci jako jeho "
     "vlastnik nebo jako spravce. Nic nebylo zmeneno."},
    {Id::FolderNotWritableForRestore,
     "Slozku {slozka} nelze zapsat (patri jinemu uzivateli?). Spustte odinstalaci jako jeji "
     "vlastnik nebo jako spravce. Nic nebylo zmeneno."},
    {Id::Patching, "Upravuji soubor {soubor}"},
    {Id::Restoring, "Obnovuji soubor {soubor}"},
    {Id::ChoosePath, "Vyberte, prosim, cestu ke hre."},
    {Id::GameFound, "Hra nalezena ({zdroj})."},
    {Id::Done, "Hotovo"},
    {Id::UninstallerHint, "Vrati puvodni soubory hry a smaze zalohu."},
    {Id::NothingToRestore, "Neni co obnovit."},
    {Id::UninstallerCannotStart,
     "Odinstalator ve slozce cestina-zaloha nelze na tomto disku spustit (disk nedovoluje "
     "spoustet programy)."},
    {Id::UninstallCommandFollows,
     "Cestinu odinstalujete timto instalatorem (ponechte si ho) prikazem:"},
    {Id::DownloadDamaged,
     "Soubor {soubor} je poskozeny nebo neuplny (stazeny jen z casti?): stahnete jej znovu."},
    {Id::CacheNotWritable,
     "Do adresare {slozka} nelze zapisovat ({chyba}): program se nema kam rozbalit. Nastavte "
     "XDG_CACHE_HOME na adresar, do ktereho lze zapisovat."},
    {Id::NoCacheHome,
     "Neni kam rozbalit program: neni nastavena promenna HOME ani XDG_CACHE_HOME."},
    {Id::CacheChanging, "Adresar {slozka} se stale meni: jiny start programu jej odstranuje."},
    {Id::OwnFileUnknown, "Program nezna vlastni soubor (/proc/self/exe: {chyba})."},
    {Id::NoDisplay,
     "Okno programu potrebuje graficke prostredi (X11 nebo XWayland), ale promenna DISPLAY neni "
     "nastavena. Bez okna lze instalovat prikazem: {program} --install ADRESAR_HRY"},
    {Id::DisplayUnreachable,
     "Nelze se pripojit k displeji {displej} (X server nebezi?): okno programu nelze otevrit."},
    {Id::CacheNoExec,
     "Adresar {slozka} je na disku pripojenem bez prava spoustet programy (noexec): nastavte "
     "XDG_CACHE_HOME na adresar, odkud lze programy spoustet."},
    {Id::CannotStart, "Program {program} nelze spustit ({chyba})."},
    {Id::NotAbsolute, "{promenna} musi byt uplna cesta: {slozka}"},
    {Id::CannotRead, "Nelze cist {soubor} ({chyba})."},
    {Id::CannotUnpack,
     "Nelze zapsat {soubor} ({chyba}): program se nema kam rozbalit. Uvolnete misto na disku nebo "
     "nastavte XDG_CACHE_HOME na jiny adresar."},
    {Id::NoMemory, "Nedostatek pameti pro rozbaleni programu."},
    {Id::OneCommand,
     "Zadejte jen jednu z voleb --install, --restore, --status, --uninstall, --find, --elevated,"
     " --help, --version."},
    {Id::EmptyFolder, "Adresar hry nesmi byt prazdny."},
    {Id::UnknownArgument, "Neznamy argument: {argument}"},
    {Id::FolderWithoutSilent, "Adresar /DIR= nebo /D= patri k /SILENT nebo /S."},
    {Id::MissingSilentFolder, "Chybi adresar hry: /DIR=\"ADRESAR\" nebo /D=ADRESAR."},
    {Id::MissingFolderAfter, "Za volbou {volba} chybi adresar hry."},
};

inline constexpr std::span<const Message> All() {
    return kAll;
}

// The list is indexed by the id: an entry out of place or left out does not compile.
inline constexpr bool InOrderOfId() {
    for (std::size_t i = 0; i < std::size(kAll); ++i) {
        if (static_cast<std::size_t>(kAll[i].id) != i) {
            return false;
        }
    }
    return static_cast<std::size_t>(Id::MissingFolderAfter) + 1 == std::size(kAll);
}
static_assert(InOrderOfId(), "messages::kAll lists every Id once, in the order of Id");

// The text of `id` with its placeholders.
inline constexpr const char* Text(Id id) {
    return kAll[static_cast<std::size_t>(id)].text;
}

// How many placeholders ("{...}") a text holds.
inline constexpr std::size_t PlaceholderCount(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t open = text.find('{'); open != std::string_view::npos;
         open = text.find('{', open + 1)) {
        ++count;
    }
    return count;
}

// `text` with its placeholders replaced, in order, by `values`.
inline std::string FillIn(std::string_view text, std::initializer_list<std::string_view> values) {
    std::string filled;
    auto value = values.begin();
    std::size_t at = 0;
    for (std::size_t open = text.find('{'); open != std::string_view::npos;
         open = text.find('{', at)) {
        const std::size_t close = text.find('}', open);
        filled.append(text.substr(at, open - at));
        filled.append(*value++);
        at = close + 1;
    }
    filled.append(text.substr(at));
    return filled;
}

// The text of `id` with its placeholders replaced, in order, by `values`: as many values as the
// text has placeholders, or it does not compile.
template <Id id, typename... Values>
std::string Fill(const Values&... values) {
    static_assert(PlaceholderCount(Text(id)) == sizeof...(Values),
                  "one value for each placeholder of the message");
    return FillIn(Text(id), {std::string_view(values)...});
}

}  // namespace messages
