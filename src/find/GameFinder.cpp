/*
 * Finds game folders on a detached thread, so the caller waits no longer than a deadline.
 * FindGames creates shared Findings, and the thread runs SearchThisSystem on a Search whose Offer
 * checks each candidate for the patched game files, resolves its real path and adds it once.
 * Findings guards its list with a mutex, and Finish wakes WaitUntil. WaitUntil returns whatever
 * was found by the time the search finished or the deadline passed. Shared ownership keeps
 * Findings alive for a thread that is still running after the caller has returned.
 */
#include "GameFinder.h"

#include <thread>

#include "Os.h"
#include "Probe.h"
#include "Search.h"
#include "Steps.h"

namespace find {

const char* SourceName(Source source) {
    switch (source) {
        case Source::Default:
            return "vychozi slozka";
        case Source::UninstallEntry:
            return "seznam programu Windows";
        case Source::Gog:
            return "GOG";
        case Source::Steam:
            return "Steam";
        case Source::Proton:
            return "Steam Proton";
        case Source::Lutris:
            return "Lutris";
        case Source::Heroic:
            return "Heroic";
        case Source::Bottles:
            return "Bottles";
        case Source::Wine:
            return "Wine";
    }
    // Reached only for a value outside the named enumerators.
    return "";
}

bool HoldsGame(const std::string& folder) {
    // An empty or overlong folder is refused before any file is looked at.
    if (folder.empty() || folder.size() > kMaxPathLength) {
        return false;
    }
    const std::string base = os::WithSeparator(folder);
    // The files the translation patches: every release of the game has them; sound.ltx may be
    // missing.
    for (const translation::Step& step : translation::Steps()) {
        // Only the steps that patch a game file in place are checked, so a step without such a
        // file never rules a folder out.
        if (translation::PatchesInPlace(step.kind) && !os::IsRegularFile(base + step.gameFile)) {
            return false;
        }
    }
    return true;
}

void Findings::Add(FoundGame game) {
    const std::lock_guard<std::mutex> lock(mutex_);
    games_.push_back(std::move(game));
}

void Findings::Finish() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        finished_ = true;
    }
    changed_.notify_all();
}

std::vector<FoundGame> Findings::WaitUntil(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate covers spurious wakeups. On timeout, a copy of what was added so far is still
    // returned.
    changed_.wait_until(lock, deadline, [this] { return finished_; });
    return games_;
}

void Search::Offer(const std::string& folder, Source source) {
    // Once time is up, nothing more is checked or added.
    if (TimeIsUp() || !HoldsGame(folder)) {
        return;
    }
    const std::string real = os::RealFolderPath(folder);
    // A folder reached through several paths, such as links, is kept once, under the first path
    // and source offered. A folder whose real path cannot be found is dropped.
    if (real.empty() || !foundReal_.insert(real).second) {
        return;
    }
    findings_->Add({os::WithSeparator(folder), source});
}

bool Search::FirstVisit(const std::string& folder) {
    if (TimeIsUp() || folder.empty() || folder.size() > kMaxPathLength) {
        return false;
    }
    const std::string real = os::RealFolderPath(folder);
    // True only the first time a real folder is seen, so callers can skip folders they have
    // already looked into.
    return !real.empty() && visitedReal_.insert(real).second;
}

std::vector<FoundGame> FindGames(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    auto findings = std::make_shared<Findings>();
    // The deadline and the shared findings are captured by value, so the thread never refers to
    // this call's frame.
    std::thread([deadline, findings] {
        try {
            Search search(deadline, findings);
            SearchThisSystem(search);
        } catch (...) {
            // What was found before stays found; nothing else can be told.
        }
        findings->Finish();
    }).detach();
    return findings->WaitUntil(deadline);
}

void FindGamesInBackground(std::chrono::milliseconds limit,
                           std::function<void(std::vector<FoundGame>)> done) {
    // `done` runs on the new thread after FindGames returns, within `limit` even when the search
    // itself goes on.
    std::thread([limit, done = std::move(done)] { done(FindGames(limit)); }).detach();
}

}  // namespace find
