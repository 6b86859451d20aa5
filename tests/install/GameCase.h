#pragma once

// A small game folder and two editions of its int folder on disk, for the installation's tests:
// edition 2 changes other and more ranges than edition 1, a new sound file, and a longer
// vorna.dat. What each edition makes of the original is worked out by the byte-at-a-time
// reference routines, independently of the installer.

#include <map>
#include <optional>
#include <string>

#include "Installer.h"
#include "TempFolder.h"

// The four game files of a folder: each file's bytes, or nothing when it is missing.
using GameFiles = std::map<std::string, std::optional<std::string>>;

inline constexpr const char* kGameFileNames[] = {"vorna.dat", "vornam.exe", "qorgen.dat",
                                                 "sound.ltx"};

class GameCase {
public:
    GameCase();

    // A fresh copy of the original game in `folder` (created), without sound.ltx when asked.
    std::string MakeGame(const std::string& name, bool withSound = true) const;
    // The int folder of edition 1 or 2, ending in a separator.
    std::string Scripts(int edition) const;
    // The folders of a run of `edition` on the game folder `game`.
    install::RunInputs FoldersFor(const std::string& game, int edition) const;

    // The files of the original game, and what each edition makes of it.
    const GameFiles& Original() const { return original_; }
    const GameFiles& Translated(int edition) const { return edition == 1 ? first_ : second_; }

    const TempFolder& Root() const { return root_; }

private:
    GameFiles Reference(int edition, const std::string& name) const;

    TempFolder root_;
    GameFiles original_;
    GameFiles first_;
    GameFiles second_;
};

// `count` pseudo-random lower-case letters, the same for the same `seed`: game bytes in which no
// carriage return ends a script line too early.
std::string Letters(std::size_t count, unsigned seed);

GameFiles ReadGameFiles(const std::string& gameFolder);

// A readable account of how two sets of files differ ("vorna.dat: 4010 bytes, expected 4130").
std::string DescribeDifference(const GameFiles& actual, const GameFiles& expected);

// An observer that records the steps and notices and answers nothing.
class RecordingObserver : public install::Observer {
public:
    void StepStarted(const std::string& status) override { steps.push_back(status); }
    void SetProgressMax(std::int32_t) override {}
    void SetProgressPosition(std::int32_t) override {}
    void ShowNotice(const std::string& text) override { notices.push_back(text); }

    std::vector<std::string> steps;
    std::vector<std::string> notices;
};
