#pragma once

// One search: the candidates offered by the sources in order, each confirmed and kept once,
// until the time is up. Shared by the sources of both systems.

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "GameFinder.h"

namespace find {

// Longer paths are no record of ours (and no system takes them).
inline constexpr std::size_t kMaxPathLength = 4096;

// What the search has found so far, shared with the caller that stops waiting at the limit.
class Findings {
public:
    void Add(FoundGame game);
    void Finish();
    // What was found when the search finished or `deadline` passed, whichever came first.
    std::vector<FoundGame> WaitUntil(std::chrono::steady_clock::time_point deadline);

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<FoundGame> games_;
    bool finished_ = false;
};

class Search {
public:
    Search(std::chrono::steady_clock::time_point deadline, std::shared_ptr<Findings> findings)
        : deadline_(deadline), findings_(std::move(findings)) {}

    bool TimeIsUp() const { return std::chrono::steady_clock::now() >= deadline_; }

    // Confirms `folder` and keeps it when it holds the game and was not found before.
    void Offer(const std::string& folder, Source source);

    // Whether `folder` (a prefix, a Steam root) is met here for the first time, by its real
    // path; false for one that is no folder.
    bool FirstVisit(const std::string& folder);

private:
    std::chrono::steady_clock::time_point deadline_;
    std::shared_ptr<Findings> findings_;
    std::set<std::string> foundReal_;
    std::set<std::string> visitedReal_;
};

// The sources of this system, in order of preference (SourcesPosix.cpp, SourcesWin32.cpp).
void SearchThisSystem(Search& search);

}  // namespace find
