// vorna-int: the translators' tool. Makes the int folder from the original and the translated game
// files, checks it against a game folder, and lints its scripts.

#include <CLI/CLI.hpp>
#include <iostream>
#include <optional>
#include <string>

#include "Commands.h"

namespace {

// The suffix CLI11 puts on its RequiredError texts; failure_message strips it to recover the name
// of what is missing.
constexpr const char* kRequired = " is required";
constexpr const char* kHelpFlag = "-h,--help";
constexpr const char* kHelpText = "vypise tuto napovedu a skonci";

// CLI11's texts in Czech: its labels, and its errors for the mistakes a translator makes.
void SpeakCzech(CLI::App& app) {
    const auto formatter = app.get_formatter();
    // Replaces each English label of the help formatter with its Czech text.
    for (const auto& [label, czech] :
         {std::pair{"Usage", "Pouziti"}, std::pair{"OPTIONS", "VOLBY"},
          std::pair{"SUBCOMMAND", "PRIKAZ"}, std::pair{"Positionals", "Argumenty"},
          std::pair{"REQUIRED", "POVINNY"}}) {
        formatter->label(label, czech);
    }
    app.option_defaults()->group("Volby");
    app.set_help_flag(kHelpFlag, kHelpText);
    // Missing arguments, a missing command and unknown arguments get Czech wording. Any other
    // error keeps CLI11's English text after the Czech prefix.
    app.failure_message([](const CLI::App*, const CLI::Error& error) {
        const std::string what = error.what();
        std::string message = "Chybny prikazovy radek: " + what;
        if (dynamic_cast<const CLI::RequiredError*>(&error) != nullptr &&
            what.ends_with(kRequired)) {
            // "INT_DIR is required", "A subcommand is required"
            const std::string name = what.substr(0, what.size() - std::string(kRequired).size());
            message = name == "A subcommand" ? "Chybi prikaz: make, check, lint nebo pack."
                                             : "Chybi argument " + name + ".";
        } else if (dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr &&
                   what.find(": ") != std::string::npos) {
            // "The following argument was not expected: --bogus"
            message = "Neznamy argument: " + what.substr(what.find(": ") + 2);
        }
        return message + "\nNapovedu vypise volba --help.\n";
    });
}

// A command of the tool, with its help flag in the Czech group (a subcommand makes its own before
// it takes the program's defaults).
CLI::App* AddCommand(CLI::App& app, const char* name, const char* description) {
    // Every command goes into the "Prikazy" group and gets the same Czech help flag.
    CLI::App* command = app.add_subcommand(name, description);
    command->group("Prikazy");
    command->set_help_flag(kHelpFlag, kHelpText);
    return command;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app("vorna-int: vytvori, zkontroluje a projde adresar int s prekladem");
    SpeakCzech(app);
    // Exactly one command must be given. This is what lets the dispatch below treat lint as the
    // only command left.
    app.require_subcommand(1);

    // The commands share these variables; only one command is parsed, so only its variables get
    // filled.
    std::string originalDir;
    std::string translatedDir;
    std::string intDir;
    std::string gameDir;
    // Chooses hexadecimal offsets over decimal ones for both make variants.
    bool hex = false;

    CLI::App* make = AddCommand(
        app, "make",
        "Zapise vorna.int, vornam.int, qorgen.int a sound.int, ktere z puvodnich souboru hry "
        "udelaji prelozene, nebo nezapise nic");
    make->add_option("ORIGINAL_DIR", originalDir, "adresar s puvodnimi soubory hry")->required();
    make->add_option("TRANSLATED_DIR", translatedDir, "adresar s prelozenymi soubory hry")
        ->required();
    make->add_option("INT_DIR", intDir, "adresar int, do ktereho se zapisuje")->required();
    make->add_flag("--hex", hex, "zapise posuny sestnactkove (0x...)");
    // Empty unless --release is given, and that choice is what selects RunMakeRelease below.
    std::string release;
    make->add_option("--release", release,
                     "prida slozku INT_DIR/NAME se skripty pro jine vydani hry (NAME: mala "
                     "pismena, cislice a '-')")
        ->type_name("NAME");

    CLI::App* check = AddCommand(
        app, "check", "U kazdeho skriptu vypise, co by jeho zaznamy udelaly s adresarem hry");
    check->add_option("INT_DIR", intDir, "adresar int")->required();
    check->add_option("GAME_DIR", gameDir, "adresar hry")->required();

    CLI::App* lint =
        AddCommand(app, "lint", "Precte kazdy skript jako instalator a vypise chyby a varovani");
    lint->add_option("INT_DIR", intDir, "adresar int")->required();
    lint->add_option("GAME_DIR", gameDir,
                     "adresar hry, s jehoz soubory se porovnaji velikosti v hlavickach");

    std::string program;
    std::string output;
    CLI::App* pack = AddCommand(
        app, "pack",
        "Zapise jeden soubor pro hrace: instalator, ktery nese preklad z adresare int v sobe");
    pack->add_option("INT_DIR", intDir, "adresar int")->required();
    pack->add_option("--program", program, "instalator (instalator.exe nebo instalator)")
        ->required();
    // --program and -o are required options rather than positionals.
    pack->add_option("-o", output, "soubor, ktery se zapise")->required();

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // app.exit prints the help or the failure message. It returns 0 for --help, so help ends
        // with kExitOk and every other parse error ends with kExitUsage.
        const int status = app.exit(error);
        return status == 0 ? vorna_int::kExitOk : vorna_int::kExitUsage;
    }

    // Make with a release must be tested before plain make, because both have make->parsed() true.
    if (make->parsed() && !release.empty()) {
        return vorna_int::RunMakeRelease(
            release, originalDir, translatedDir, intDir,
            hex ? patch::OffsetBase::Hexadecimal : patch::OffsetBase::Decimal, std::cout,
            std::cerr);
    }
    if (make->parsed()) {
        return vorna_int::RunMake(originalDir, translatedDir, intDir,
                                  hex ? patch::OffsetBase::Hexadecimal : patch::OffsetBase::Decimal,
                                  std::cout, std::cerr);
    }
    if (pack->parsed()) {
        return vorna_int::RunPack(intDir, program, output, std::cout, std::cerr);
    }
    if (check->parsed()) {
        return vorna_int::RunCheck(intDir, gameDir, std::cout, std::cerr);
    }
    // Lint is the command that remains. An empty gameDir means GAME_DIR was not given, and it is
    // passed on as nullopt.
    return vorna_int::RunLint(
        intDir, gameDir.empty() ? std::nullopt : std::optional<std::string>(gameDir), std::cout);
}
