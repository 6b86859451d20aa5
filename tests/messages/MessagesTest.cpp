#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Messages.h"

namespace {

using messages::Id;

TEST(MessagesTest, FillPutsTheValuesInPlaceOfThePlaceholdersInOrder) {
    struct Case {
        std::string filled;
        std::string expected;
    };
    const Case cases[] = {
        {messages::Fill<Id::StaleBackupFile>("vorna.dat"),
         "Zaloha nesedi k souboru vorna.dat (byl zmenen jinak nebo chybi), obnova neprobehla"},
        {messages::Fill<Id::InvalidBlockRecord>("26", "7"),
         "Invalid block record at offset 26: its lines do not add up to the length 7"},
        {messages::Fill<Id::OtherIoError>("32"), "I/O error 32"},
        // A value is put in as it is, braces and all: a folder may be named so.
        {messages::Fill<Id::ReadOnlyMedium>("/mnt/{cd}/"),
         "Slozka hry je na disku jen pro cteni (/mnt/{cd}/). Nic nebylo zmeneno."},
        {messages::Fill<Id::CannotStart>("/tmp/x", ""), "Program /tmp/x nelze spustit ()."},
        {messages::Fill<Id::Done>(), "Hotovo"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.filled, c.expected);
    }
}

// Each text is shown as code page 1250 bytes by the windows and as it is by the consoles: plain
// printable ASCII only, placeholders closed and named in lower-case letters, no text twice.
TEST(MessagesTest, EveryTextIsPlainAsciiWithWellFormedPlaceholdersAndUnique) {
    std::set<std::string> seen;
    for (const messages::Message& message : messages::All()) {
        const std::string text = message.text;
        EXPECT_TRUE(seen.insert(text).second) << "twice: " << text;
        EXPECT_FALSE(text.empty());
        bool inPlaceholder = false;
        for (const char c : text) {
            EXPECT_TRUE(c >= ' ' && c <= '~') << "not printable ASCII: " << text;
            if (c == '{') {
                EXPECT_FALSE(inPlaceholder) << text;
                inPlaceholder = true;
            } else if (c == '}') {
                EXPECT_TRUE(inPlaceholder) << text;
                inPlaceholder = false;
            } else if (inPlaceholder) {
                EXPECT_TRUE(c >= 'a' && c <= 'z') << "placeholder name in " << text;
            }
        }
        EXPECT_FALSE(inPlaceholder) << "unclosed placeholder in " << text;
    }
}

}  // namespace
