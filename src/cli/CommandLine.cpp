#include "CommandLine.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <optional>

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
constexpr const char* kOneCommand =
    "Zadejte jen jednu z voleb --install, --restore, --status, --uninstall, --help, --version.";

Command UsageError(const std::string& error) {
    return {Action::UsageError, {}, error};
}

// A folder with the separator that the rest of the program expects at its end.
Command WithFolder(Action action, const std::string& folder) {
    if (folder.empty()) {
        return UsageError("Adresar hry nesmi byt prazdny.");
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
                return UsageError("Neznamy argument: " + arguments[i]);
            }
            return std::nullopt;
        }
        any = true;
    }
    if (!any) {
        return std::nullopt;
    }
    if (!silent) {
        return UsageError("Adresar /DIR= nebo /D= patri k /SILENT nebo /S.");
    }
    if (!folder) {
        return UsageError("Chybi adresar hry: /DIR=\"ADRESAR\" nebo /D=ADRESAR.");
    }
    return WithFolder(Action::Install, *folder);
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

    CLI::App app(kProgramName);
    app.set_help_flag();  // the program's own --help, in its own words
    app.allow_extras();   // reported below, in the same words
    struct Folder {
        const char* name;
        Action action;
        std::string value;
    };
    Folder folders[] = {{"--install", Action::Install, {}},
                        {"--restore", Action::Restore, {}},
                        {"--status", Action::Status, {}},
                        {"--uninstall", Action::Uninstall, {}}};
    for (Folder& folder : folders) {
        app.add_option(folder.name, folder.value)
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    }
    app.add_flag("-h,--help");
    app.add_flag("--version");

    // CLI11 lets an option that lacks its value pass among the extras; a folder never starts
    // with "--".
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        for (const Folder& folder : folders) {
            if (arguments[i] == folder.name &&
                (i + 1 == arguments.size() || arguments[i + 1].rfind("--", 0) == 0)) {
                return UsageError(std::string("Za volbou ") + folder.name + " chybi adresar hry.");
            }
        }
    }

    std::vector<const char*> argv = {kProgramName};
    for (const std::string& argument : arguments) {
        argv.push_back(argument.c_str());
    }
    try {
        app.parse(static_cast<int>(argv.size()), argv.data());
    } catch (const CLI::ArgumentMismatch& error) {
        // "--install: 1 required TEXT missing": CLI11 names the option first.
        const std::string what = error.what();
        return UsageError("Za volbou " + what.substr(0, what.find(':')) + " chybi adresar hry.");
    } catch (const CLI::ParseError& error) {
        return UsageError(std::string("Chybny prikaz: ") + error.what());
    }
    if (!app.remaining().empty()) {
        return UsageError("Neznamy argument: " + app.remaining().front());
    }

    std::size_t given = app.count("--help") + app.count("--version");
    for (const Folder& folder : folders) {
        given += app.count(folder.name);
    }
    if (given != 1) {
        return UsageError(kOneCommand);
    }
    if (app.count("--help") > 0) {
        return {Action::Help, {}, {}};
    }
    if (app.count("--version") > 0) {
        return {Action::Version, {}, {}};
    }
    const auto chosen =
        std::find_if(std::begin(folders), std::end(folders),
                     [&app](const Folder& folder) { return app.count(folder.name) > 0; });
    return WithFolder(chosen->action, chosen->value);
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
           "  -h, --help           vypise tuto napovedu\n"
           "  --version            vypise verzi programu\n"
           "\n"
           "Ve Windows take /SILENT /DIR=\"ADRESAR\" nebo /S /D=ADRESAR (jako --install).\n"
           "\n"
           "Navratove hodnoty:\n"
           "  0  vse se povedlo\n"
           "  1  chyba souboru, zalohy nebo instalatoru (jeji text je na chybovem vystupu)\n"
           "  2  chybny prikaz\n"
           "  3  v adresari neni hra (chybi vorna.dat)\n"
           "  4  neni co obnovit: v adresari hry neni zaloha\n"
           "  5  v adresari hry prave probiha jina instalace nebo odinstalace\n";
}

std::string VersionText() {
    return std::string(kProgramName) + " " + VORNA_VERSION + "\n";
}

}  // namespace cli
