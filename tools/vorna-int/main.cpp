// vorna-int: the translators' tool. Makes the int folder from the original and the translated game
// files, checks it against a game folder, and lints its scripts.

#include <CLI/CLI.hpp>
#include <iostream>
#include <optional>
#include <string>

#include "Commands.h"

int main(int argc, char** argv) {
    CLI::App app("vorna-int: makes, checks and lints the int folder of the translation");
    app.require_subcommand(1);

    std::string originalDir;
    std::string translatedDir;
    std::string intDir;
    std::string gameDir;
    bool hex = false;

    CLI::App* make = app.add_subcommand(
        "make",
        "Writes vorna.int, vornam.int, qorgen.int and sound.int that turn the original game "
        "files into the translated ones, or nothing at all");
    make->add_option("ORIGINAL_DIR", originalDir, "the original game files")->required();
    make->add_option("TRANSLATED_DIR", translatedDir, "the translated game files")->required();
    make->add_option("INT_DIR", intDir, "the int folder to write")->required();
    make->add_flag("--hex", hex, "write offsets in hexadecimal (0x...)");

    CLI::App* check = app.add_subcommand(
        "check", "Tells for each script what its records would do to a game folder");
    check->add_option("INT_DIR", intDir, "the int folder")->required();
    check->add_option("GAME_DIR", gameDir, "the game folder")->required();

    CLI::App* lint = app.add_subcommand(
        "lint", "Reads each script as the installer does and reports errors and warnings");
    lint->add_option("INT_DIR", intDir, "the int folder")->required();
    lint->add_option("GAME_DIR", gameDir, "a game folder to compare the header sizes with");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        const int status = app.exit(error);
        return status == 0 ? kExitOk : kExitUsage;
    }

    if (make->parsed()) {
        return RunMake(originalDir, translatedDir, intDir,
                       hex ? OffsetBase::Hexadecimal : OffsetBase::Decimal, std::cout, std::cerr);
    }
    if (check->parsed()) {
        return RunCheck(intDir, gameDir, std::cout, std::cerr);
    }
    return RunLint(intDir, gameDir.empty() ? std::nullopt : std::optional<std::string>(gameDir),
                   std::cout);
}
