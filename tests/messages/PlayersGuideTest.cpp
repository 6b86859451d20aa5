#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "RunTexts.h"

#ifndef VORNA_DOCS
#error "VORNA_DOCS is set by the build"
#endif

namespace {

// The lines of the guide's tables (those that start with "|").
std::vector<std::string> TableRows(const std::string& guide) {
    std::ifstream in(std::string(VORNA_DOCS) + "/" + guide, std::ios::binary);
    EXPECT_TRUE(in) << "no " << guide;
    std::vector<std::string> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind('|', 0) == 0) {
            rows.push_back(line);
        }
    }
    return rows;
}

// Every text the program can show has a row in both guides' tables (the Czech one, hraci.md,
// and its English version, players.md), with the placeholders as the program's list writes them.
TEST(PlayersGuideTest, EveryShownMessageHasARowInTheGuidesTable) {
    const std::vector<std::string> shown = install::ShownMessages();
    ASSERT_FALSE(shown.empty());
    for (const char* guide : {"hraci.md", "players.md"}) {
        const std::vector<std::string> rows = TableRows(guide);
        for (const std::string& text : shown) {
            bool found = false;
            for (const std::string& row : rows) {
                found = found || row.find(text) != std::string::npos;
            }
            EXPECT_TRUE(found) << guide << " has no table row with \"" << text << "\"";
        }
    }
}

}  // namespace
