// What InputsOfProgram reads ahead of the run while it hashes the originals, and the run takes
// instead of reading it again: the int folder's scripts (or the carried ones) and the backup. The
// run must come out as it would without it: the same files, steps and failures.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ChecksumList.h"
#include "GameCase.h"
#include "InOutError.h"
#include "Installer.h"
#include "OriginalsList.h"
#include "Os.h"
#include "Payload.h"
#include "ReadAhead.h"
#include "ScriptChoice.h"
#include "Sha256.h"
#include "StepRules.h"
#include "Steps.h"
#include "TempFolder.h"

namespace {

namespace fs = std::filesystem;

// A program (this test's own executable, copied) with an edition's int folder beside it. Without
// its list nothing is checked or hashed, so a script may be taken away or damaged; with it the
// originals are hashed before the run (there are no lists of originals to choose by).
struct ProgramBeside {
    // The int folder's kontrola.sha256, and with it a list of the game's originals.
    enum class List { Without, With, WithOriginals };
    explicit ProgramBeside(const GameCase& game, int edition = 1, List list = List::Without) {
        std::vector<translation::ChecksumLine> lines;
        for (const translation::Step& step : translation::Steps()) {
            const std::string bytes = ReadFileBytes(game.Scripts(edition) + step.script);
            folder.Write(std::string("int/") + step.script, bytes);
            lines.push_back({translation::Sha256HexOf(bytes), step.script});
        }
        if (list == List::WithOriginals) {
            std::vector<translation::ChecksumLine> originals;
            for (const char* name : {"vorna.dat", "vornam.exe", "qorgen.dat"}) {
                originals.push_back({translation::Sha256HexOf(*game.Original().at(name)), name});
            }
            const std::string bytes = translation::FormatOriginalsList(originals, {});
            folder.Write(std::string("int/") + translation::kOriginalsListName, bytes);
            lines.push_back({translation::Sha256HexOf(bytes), translation::kOriginalsListName});
        }
        if (list != List::Without) {
            folder.Write(std::string("int/") + translation::kChecksumListName,
                         translation::FormatChecksumList(lines));
        }
        program = folder.Write("instalator", ReadFileBytes(os::ExecutablePath()));
    }
    std::string Script(const char* name) const { return folder.File(std::string("int/") + name); }

    TempFolder folder;
    std::string program;
};

// What a run did: its failure ("" for none), the steps it began and the files it left.
struct Outcome {
    std::string failure;
    std::vector<std::string> steps;
    GameFiles files;
};

Outcome RunOf(const install::RunInputs& folders) {
    Outcome outcome;
    RecordingObserver observer;
    try {
        install::Install(folders, observer);
    } catch (const EInOutError& error) {
        outcome.failure = std::to_string(error.Code()) + " " + error.Message();
    }
    outcome.steps = observer.steps;
    outcome.files = ReadGameFiles(folders.game);
    return outcome;
}

TEST(ReadAhead, TheRunPatchesWithTheScriptsReadBeforeIt) {
    const GameCase game;
    const ProgramBeside program(game);
    const std::string gameFolder = game.MakeGame("game");
    const install::RunInputs folders = install::InputsOfProgram(gameFolder, program.program);
    ASSERT_NE(folders.readAhead, nullptr);
    // Edition 2's patch scripts put in place while the note is shown: the run patches with the
    // ones read before it (the sound file is copied as the run finds it, as before).
    for (const char* script : {"vorna.int", "vornam.int", "qorgen.int"}) {
        program.folder.Write(std::string("int/") + script, ReadFileBytes(game.Scripts(2) + script));
    }
    RecordingObserver observer;
    install::Install(folders, observer);
    EXPECT_EQ(ReadGameFiles(gameFolder), game.Translated(1))
        << DescribeDifference(ReadGameFiles(gameFolder), game.Translated(1));
}

TEST(ReadAhead, AScriptThatCannotBeReadAheadFailsWhereTheRunWithoutItFails) {
    const GameCase game;
    const struct {
        const char* what;
        const char* script;
        const char* bytes;  // null: the script is missing
    } cases[] = {
        {"the block script missing", "vorna.int", nullptr},
        {"a guarded script missing", "qorgen.int", nullptr},
        {"a guarded script that is not one", "vornam.int", "neni to skript\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ProgramBeside program(game);
        if (c.bytes == nullptr) {
            fs::remove(program.Script(c.script));
        } else {
            program.folder.Write(std::string("int/") + c.script, c.bytes);
        }
        const install::RunInputs ahead =
            install::InputsOfProgram(game.MakeGame("ahead"), program.program);
        install::RunInputs without =
            install::InputsOfProgram(game.MakeGame("without"), program.program);
        without.readAhead.reset();
        const Outcome read = RunOf(ahead);
        const Outcome plain = RunOf(without);
        EXPECT_NE(read.failure, "");
        EXPECT_EQ(read.failure, plain.failure);
        EXPECT_EQ(read.steps, plain.steps);
        EXPECT_EQ(read.files, plain.files) << DescribeDifference(read.files, plain.files);
    }
}

TEST(ReadAhead, ABackupChangedSinceTheHashingIsReadAgain) {
    const GameCase game;
    const ProgramBeside first(game, 1, ProgramBeside::List::With);
    const ProgramBeside second(game, 2, ProgramBeside::List::With);
    const std::string gameFolder = game.MakeGame("game");
    RecordingObserver observer;
    install::Install(install::InputsOfProgram(gameFolder, first.program), observer);
    // This run's folders hold the backup of edition 1's run. Before it starts, the translation
    // is taken back and edition 2 installed, whose backup keeps other ranges.
    const install::RunInputs update = install::InputsOfProgram(gameFolder, first.program);
    install::Restore(gameFolder, observer);
    install::Install(install::InputsOfProgram(gameFolder, second.program), observer);
    ASSERT_EQ(ReadGameFiles(gameFolder), game.Translated(2));
    // The update to edition 1 over edition 2's backup.
    install::Install(update, observer);
    EXPECT_EQ(ReadGameFiles(gameFolder), game.Translated(1))
        << DescribeDifference(ReadGameFiles(gameFolder), game.Translated(1));
    install::Restore(gameFolder, observer);
    EXPECT_EQ(ReadGameFiles(gameFolder), game.Original())
        << DescribeDifference(ReadGameFiles(gameFolder), game.Original());
}

TEST(ReadAhead, OnlyAnIntFolderWithAListOfOriginalsHasTheGameFilesHashed) {
    const GameCase game;
    const struct {
        const char* what;
        ProgramBeside::List list;
        bool damaged;  // puvodni.sha256 holds a line that is none
        bool hashed;
    } cases[] = {
        {"no kontrola.sha256", ProgramBeside::List::Without, false, false},
        {"a kontrola.sha256 of the scripts only", ProgramBeside::List::With, false, false},
        {"a list of originals", ProgramBeside::List::WithOriginals, false, true},
        {"a list of originals that cannot be read", ProgramBeside::List::WithOriginals, true, true},
    };
    for (const auto& c : cases) {
        const ProgramBeside program(game, 1, c.list);
        if (c.damaged) {
            program.folder.Write(std::string("int/") + translation::kOriginalsListName,
                                 "puvodni\n");
        }
        install::RunInputs folders;
        folders.game = game.MakeGame("game");
        folders.scripts = os::WithSeparator(program.folder.File("int"));
        EXPECT_EQ(install::ListsOriginals(folders), c.hashed) << c.what;
    }
}

TEST(ReadAhead, EachScriptIsTakenOnceAndOnlyForTheFileItWasReadFrom) {
    const GameCase game;
    const ProgramBeside program(game);
    install::RunInputs beside;
    beside.game = game.MakeGame("game");
    beside.scripts = os::WithSeparator(program.folder.File("int"));
    std::vector<translation::PayloadFile> files;
    for (const translation::Step& step : translation::Steps()) {
        files.push_back({step.script, ReadFileBytes(game.Scripts(1) + step.script)});
    }
    install::RunInputs carrying = beside;
    carrying.scripts.clear();
    carrying.payload =
        std::make_shared<const translation::Payload>(translation::Payload{0, 2, files});
    for (const install::RunInputs* folders : {&beside, &carrying}) {
        SCOPED_TRACE(folders->payload ? "carried" : "int folder");
        install::ReadAhead ahead(*folders);
        const auto steps = translation::Steps();
        // The other release's script, and the other source's, were not read ahead.
        EXPECT_EQ(ahead.TakeScript(steps[1], install::PathsOf(*folders, steps[1], "gog")), nullptr);
        EXPECT_EQ(ahead.TakeScript(
                      steps[1], install::PathsOf(folders == &beside ? carrying : beside, steps[1])),
                  nullptr);
        for (const translation::Step& step : steps) {
            const install::Paths paths = install::PathsOf(*folders, step);
            const std::shared_ptr<const install::StepScript> taken = ahead.TakeScript(step, paths);
            // The sound file has no script: it is copied whole.
            EXPECT_EQ(taken != nullptr, install::RulesOf(step.kind).ReadScript(paths) != nullptr)
                << step.gameFile;
            EXPECT_EQ(ahead.TakeScript(step, paths), nullptr) << step.gameFile << ": taken twice";
        }
    }
}

}  // namespace
