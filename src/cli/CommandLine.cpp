#include "CommandLine.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <optional>
#include <string_view>

#include "FolderAccess.h"
#include "Messages.h"
#include "Os.h"

#ifndef VORNA_VERSION
#error "VORNA_VERSION is set by the build"
#endif
#ifndef VORNA_INSTALLER_SWITCHES
#error "VORNA_INSTALLER_SWITCHES is set by the build"
#endif

namespace cli {
namespace {

constexpr const char* kProgramName = "instalator";
constexpr const char* kOneCommand = messages::Text(messages::Id::OneCommand);

Command UsageError(const std::string& error) {
    return {Action::UsageError, {}, error};
}

// A folder with the separator that the rest of the program expects at its end.
Command WithFolder(Action action, const std::string& folder) {
    if (folder.empty()) {
        return UsageError(messages::Text(messages::Id::EmptyFolder));
    }
    return {action, os::WithSeparator(folder), {}};
}

std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// The C run-time library turns /DIR="C:\Hry\" into /DIR=C:\Hry" (the backslash escapes the
// closing quote); quotes that reach the value are not part of the folder.
std::string WithoutQuotes(std::string value) {
    value.erase(std::remove(value.begin(), value.end(), '"'), value.end());
    return value;
}

// The installers' switches, or nothing when none is given.
std::optional<Command> ParseInstallerSwitches(const std::vector<std::string>& arguments) {
    bool any = false;
    bool silent = false;
    std::optional<std::string> folder;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string upper = Upper(arguments[i]);
        if (upper == "/SILENT" || upper == "/VERYSILENT" || upper == "/S") {
            silent = true;
        } else if (upper.rfind("/DIR=", 0) == 0) {
            folder = WithoutQuotes(arguments[i].substr(5));
        } else if (upper.rfind("/D=", 0) == 0) {
            // NSIS's habit: the last argument, unquoted, the rest of the line (spaces included).
            std::string rest = arguments[i].substr(3);
            for (std::size_t j = i + 1; j < arguments.size(); ++j) {
                rest += ' ' + arguments[j];
            }
            folder = WithoutQuotes(rest);
            any = true;
            break;
        } else if (upper == "/SUPPRESSMSGBOXES" || upper == "/NORESTART" || upper == "/SP-" ||
                   upper == "/NOCANCEL") {
            // Inno Setup switches that packagers add by habit; without windows they change
            // nothing.
        } else {
            if (any) {
                return UsageError(messages::Fill<messages::Id::UnknownArgument>(arguments[i]));
            }
            return std::nullopt;
        }
        any = true;
    }
    if (!any) {
        return std::nullopt;
    }
    if (!silent) {
        return UsageError(messages::Text(messages::Id::FolderWithoutSilent));
    }
    if (!folder) {
        return UsageError(messages::Text(messages::Id::MissingSilentFolder));
    }
    return WithFolder(Action::Install, *folder);
}

// The options that take the game folder, as --install DIR or --install=DIR.
struct FolderOption {
    const char* name;
    Action action;
};
constexpr FolderOption kFolderOptions[] = {
    {"--install", Action::Install},
    {"--restore", Action::Restore},
    {"--status", Action::Status},
    {"--uninstall", Action::Uninstall},
    {install::kElevatedWindowOption, Action::ElevatedWindow}};
constexpr std::size_t kFolderOptionCount = std::size(kFolderOptions);

// What may follow "--" or "-" for the argument to be read as an option's name.
bool StartsName(char c) {
    return c != '-' && c != '!' && c != ' ' && c != '\n';
}

// A long option's name (the text after "--", up to any "="), or nothing for an argument that
// is no long option.
std::optional<std::string_view> LongName(std::string_view argument) {
    if (argument.size() <= 2 || argument.substr(0, 2) != "--" || !StartsName(argument[2])) {
        return std::nullopt;
    }
    return argument.substr(2, argument.find('=') - 2);
}

bool IsShortOption(std::string_view argument) {
    return argument.size() > 1 && argument[0] == '-' && StartsName(argument[1]);
}

// What the options of one command line asked for: how often each was given, and the folders.
struct Options {
    std::size_t helps = 0;
    std::size_t versions = 0;
    std::size_t finds = 0;
    std::size_t folderCounts[kFolderOptionCount] = {};
    std::string folders[kFolderOptionCount];

    std::size_t Given() const {
        std::size_t given = helps + versions + finds;
        for (const std::size_t count : folderCounts) {
            given += count;
        }
        return given;
    }
};

enum class Reading { kUnderstood, kUnknown, kFolderMissing };

// Reads one long option, named `name`, into `options`, taking its folder from `pending` (the
// next argument last) unless it follows "=".
Reading ReadLongOption(std::string_view argument, std::string_view name,
                       std::vector<std::string>& pending, Options& options) {
    if (name == "help") {
        ++options.helps;
        return Reading::kUnderstood;
    }
    if (name == "version") {
        ++options.versions;
        return Reading::kUnderstood;
    }
    if (name == "find") {
        ++options.finds;
        return Reading::kUnderstood;
    }
    for (std::size_t k = 0; k < kFolderOptionCount; ++k) {
        if (name != std::string_view(kFolderOptions[k].name).substr(2)) {
            continue;
        }
        const std::size_t equals = argument.find('=');
        if (equals != std::string_view::npos && equals + 1 < argument.size()) {
            options.folders[k] = argument.substr(equals + 1);
        } else if (!pending.empty()) {
            // Whatever it is ("-h" too): the folder.
            options.folders[k] = std::move(pending.back());
            pending.pop_back();
        } else {
            return Reading::kFolderMissing;
        }
        ++options.folderCounts[k];
        return Reading::kUnderstood;
    }
    return Reading::kUnknown;
}

// The long options and -h, each at most once, in any order. -h takes what is joined to it as
// further short options (-hh is -h -h); after "--" nothing is an option.
Command ParseOptions(const std::vector<std::string>& arguments) {
    // A folder never starts with "--": such an argument after an option means its folder is
    // missing.
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        for (const FolderOption& option : kFolderOptions) {
            if (arguments[i] == option.name &&
                (i + 1 == arguments.size() || arguments[i + 1].rfind("--", 0) == 0)) {
                return UsageError(messages::Fill<messages::Id::MissingFolderAfter>(option.name));
            }
        }
    }

    Options options;
    // The first argument not understood; the rest is still read, for a missing folder.
    std::optional<std::string> unknown;
    std::vector<std::string> pending(arguments.rbegin(), arguments.rend());
    bool afterEndOfOptions = false;
    while (!pending.empty()) {
        const std::string argument = std::move(pending.back());
        pending.pop_back();
        Reading reading = Reading::kUnknown;
        if (afterEndOfOptions) {
            // Nothing more is an option.
        } else if (argument == "--") {
            afterEndOfOptions = true;
        } else if (const std::optional<std::string_view> name = LongName(argument)) {
            reading = ReadLongOption(argument, *name, pending, options);
            if (reading == Reading::kFolderMissing) {
                return UsageError(
                    messages::Fill<messages::Id::MissingFolderAfter>("--" + std::string(*name)));
            }
        } else if (IsShortOption(argument) && argument[1] == 'h') {
            ++options.helps;
            if (argument.size() > 2) {
                // What is joined to it is read next, as an option of its own: -hX as -X.
                pending.push_back(std::string(argument).erase(1, 1));
            }
            reading = Reading::kUnderstood;
        }
        if (reading == Reading::kUnknown && !unknown) {
            unknown = argument;
        }
    }
    if (unknown) {
        return UsageError(messages::Fill<messages::Id::UnknownArgument>(*unknown));
    }

    if (options.Given() != 1) {
        return UsageError(kOneCommand);
    }
    if (options.helps > 0) {
        return {Action::Help, {}, {}};
    }
    if (options.versions > 0) {
        return {Action::Version, {}, {}};
    }
    if (options.finds > 0) {
        return {Action::Find, {}, {}};
    }
    std::size_t chosen = 0;
    while (options.folderCounts[chosen] == 0) {
        ++chosen;
    }
    return WithFolder(kFolderOptions[chosen].action, options.folders[chosen]);
}

}  // namespace

Command ParseCommandLine(const std::vector<std::string>& arguments, bool installerSwitches) {
    if (arguments.empty()) {
        return {};
    }
    if (installerSwitches) {
        if (std::optional<Command> command = ParseInstallerSwitches(arguments)) {
            return *command;
        }
    }
    return ParseOptions(arguments);
}

Command ParseCommandLine(const std::vector<std::string>& arguments) {
    return ParseCommandLine(arguments, VORNA_INSTALLER_SWITCHES != 0);
}

std::string HelpText(TranslationSource source) {
    const char* where = source == TranslationSource::Carried
                            ? "Preklad nese tento program v sobe; adresar int vedle nej necte.\n"
                            : "Skripty cte z adresare int vedle programu.\n";
    return std::string(
               "Pouziti: instalator [volba]\n"
               "Bez voleb otevre okno instalatoru. ") +
           where +
           "\n"
           "  --install ADRESAR    nainstaluje cestinu do adresare hry, bez oken; nejdriv\n"
           "                       ulozi zalohu puvodnich souboru, prelozenou hru aktualizuje\n"
           "  --restore ADRESAR    vrati puvodni soubory hry ze zalohy a zalohu smaze\n"
           "  --status ADRESAR     vypise stav kazdeho souboru hry, radek \"jmeno: stav\"\n"
           "                       (original, translated, partly translated,\n"
           "                       changed elsewhere, missing)\n"
           "  --uninstall ADRESAR  otevre okno odinstalace pro adresar hry\n"
           "  --find               vypise adresare hry nalezene v tomto pocitaci, jeden na\n"
           "                       radek, nejlepsi prvni (vychozi adresar, pak zaznamy\n"
           "                       registru, Steamu, GOG, Lutris, Heroic, Bottles a Wine);\n"
           "                       instalator --install \"$(instalator --find | head -n1)\"\n"
           "  --elevated ADRESAR   otevre okno instalatoru pro adresar hry; tak se spousti\n"
           "                       sam jako spravce a na prava se uz nepta\n"
           "  -h, --help           vypise tuto napovedu\n"
           "  --version            vypise verzi programu\n"
           "\n"
           "Ve Windows take /SILENT /DIR=\"ADRESAR\" nebo /S /D=ADRESAR (jako --install).\n"
           "\n"
           "Navratove hodnoty:\n"
           "  0  vse se povedlo\n"
           "  1  chyba souboru, zalohy nebo instalatoru (jeji text je na chybovem vystupu);\n"
           "     take slozka hry, do ktere nelze zapisovat (chce prava spravce)\n"
           "  2  chybny prikaz\n"
           "  3  v adresari neni hra (chybi vorna.dat); u --find: hra nenalezena\n"
           "  4  neni co obnovit: v adresari hry neni zaloha\n"
           "  5  v adresari hry prave probiha jina instalace nebo odinstalace\n"
           "  6  soubor hry je z jineho vydani hry, nez pro ktere je tento preklad\n"
           "     (nebo ho tak vraci zaloha); nic nebylo zmeneno\n"
           "  7  soubor hry prave pouziva jiny program (bezi hra?); jen ve Windows\n";
}

std::string VersionText() {
    return std::string(kProgramName) + " " + VORNA_VERSION + "\n";
}

}  // namespace cli
