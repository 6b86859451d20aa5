// The readers of the stores' records, each on the forms the stores write and on damaged text.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HeroicInstalled.h"
#include "KeyValues.h"
#include "LutrisGame.h"
#include "RegistryRecords.h"
#include "Steam.h"
#include "WineRegistry.h"

namespace {

using Paths = std::vector<std::string>;

// Keys are matched without regard to case ("appstate", "APPID"), escaped quotes and backslashes
// are decoded, the // line is skipped and unquoted words are read as keys and values; the
// bracketed [$WIN32] after "czech" does not become part of that value.
TEST(KeyValues, ReadsNestedBlocksEscapesCommentsAndBareWords) {
    const auto top = find::ParseKeyValues(
        "// written by Steam\n"
        "\"AppState\"\n{\n\t\"appid\"\t\t\"7\"\n\t\"name\" \"Tessmir \\\"Vorna\\\"\"\n"
        "\tUserConfig { language czech [$WIN32] }\n"
        "\t\"path\" \"D:\\\\Hry\\\\Steam\"\n}\n");
    ASSERT_TRUE(top);
    const find::KeyValue* state = top->Child("appstate");
    ASSERT_NE(state, nullptr);
    ASSERT_TRUE(state->isBlock);
    EXPECT_EQ(state->Child("APPID")->value, "7");
    EXPECT_EQ(state->Child("name")->value, "Tessmir \"Vorna\"");
    EXPECT_EQ(state->Child("path")->value, "D:\\Hry\\Steam");
    ASSERT_NE(state->Child("UserConfig"), nullptr);
    EXPECT_EQ(state->Child("UserConfig")->Child("language")->value, "czech");
}

TEST(KeyValues, RefusesDamagedTextWhole) {
    const std::string deep(find::kMaxKeyValuesDepth + 2, '{');
    std::string tooDeep;
    // Two levels past kMaxKeyValuesDepth, each block opened by a key, so the depth limit is the
    // only fault in this text.
    for (std::size_t i = 0; i < find::kMaxKeyValuesDepth + 2; ++i) {
        tooDeep += "\"a\" {";
    }
    // An unclosed block, an unclosed string, a key without a value, a stray or extra closing
    // brace, a block without a key, too deep a nesting and a string ending in a backslash: each
    // refuses the whole text, not just the part after the fault.
    for (const std::string& text :
         {std::string("\"a\" { \"b\" \"c\""), std::string("\"a\" \"b"), std::string("\"a\""),
          std::string("}"), std::string("\"a\" { } }"), std::string("{ \"a\" \"b\" }"), tooDeep,
          std::string("\"a\" \"b\\")}) {
        EXPECT_FALSE(find::ParseKeyValues(text)) << text;
    }
    // Empty text is no damage: it parses to a top holding nothing.
    EXPECT_TRUE(find::ParseKeyValues(""));
}

// The newer form puts a "path" in each numbered block, the older one the path straight on the
// numbered key; keys such as contentstatsid and TimeNextStatsReport give no library in either
// form. A block without a path gives nothing, damaged text gives no library at all, not even the
// ones before the fault, and another top key gives none.
TEST(Steam, LibrariesOfBothFormsOfLibraryFolders) {
    const struct {
        const char* text;
        Paths libraries;
    } cases[] = {
        {"\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"C:\\\\Program Files "
         "(x86)\\\\Steam\"\n"
         "\t\t\"apps\"\t{ \"228980\" \"0\" "
         "}\n\t}\n\t\"1\"\n\t{\n\t\t\"path\"\t\t\"D:\\\\SteamLibrary\"\n"
         "\t}\n\t\"contentstatsid\"\t\t\"-1\"\n}\n",
         {"C:\\Program Files (x86)\\Steam", "D:\\SteamLibrary"}},
        {"\"LibraryFolders\"\n{\n\t\"TimeNextStatsReport\"\t\t\"1700000000\"\n"
         "\t\"ContentStatsID\"\t\t\"-1\"\n\t\"1\"\t\t\"/home/hrac/SteamLibrary\"\n"
         "\t\"2\"\t\t\"/mnt/hry\"\n}\n",
         {"/home/hrac/SteamLibrary", "/mnt/hry"}},
        {"\"libraryfolders\" { \"1\" { \"label\" \"no path\" } }", {}},
        {"\"libraryfolders\" { \"1\" { \"path\" \"/a\" ", {}},
        {"\"other\" { \"1\" \"/a\" }", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(find::LibrariesOfVdf(c.text), c.libraries) << c.text;
    }
}

TEST(Steam, InstallDirIsAPlainFolderName) {
    EXPECT_EQ(
        find::InstallDirOfManifest("\"AppState\" { \"appid\" \"1\" \"installdir\" \"Vorna\" }"),
        "Vorna");
    // "..", a path with a slash, a drive path, an empty name, a block, a missing installdir and an
    // unclosed manifest all give the empty string.
    for (const char* text :
         {"\"AppState\" { \"installdir\" \"..\" }", "\"AppState\" { \"installdir\" \"a/b\" }",
          "\"AppState\" { \"installdir\" \"C:\\\\x\" }", "\"AppState\" { \"installdir\" \"\" }",
          "\"AppState\" { \"installdir\" { } }", "\"AppState\" { \"name\" \"x\" }",
          "\"AppState\" { \"installdir\" \"Vorna\" "}) {
        EXPECT_EQ(find::InstallDirOfManifest(text), "") << text;
    }
}

// The filter takes every key, so these tests see all that the parser reads.
const find::WineRegistry ParseAll(const std::string& text) {
    return find::WineRegistry::Parse(text, [](const std::string&) { return true; });
}

// Key names lose their doubled backslashes and are looked up without regard to case; \x escapes
// are UTF-16 units written as UTF-8, a surrogate pair becoming one four-byte character; str(2) is
// read as a string, but dword, hex (even across a continued line) and str(7) values are not kept
// as strings.
TEST(WineRegistry, ReadsStringsAndExpandableStringsWithEscapes) {
    const find::WineRegistry registry = ParseAll(
        "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=win64\n\n"
        "[Software\\\\Wow6432Node\\\\GOG.com\\\\Games\\\\1207] 1700000000\r\n"
        "#time=1d9a\r\n"
        "\"path\"=\"C:\\\\GOG Games\\\\Tessmir \\x010c\\x00e1st\"\r\n"
        "\"exe\"=str(2):\"%ProgramFiles%\\\\a \\\"b\\\"\"\n"
        "\"size\"=dword:00000010\n"
        "\"bin\"=hex:01,02,\\\n  03\n"
        "\"multi\"=str(7):\"a\\0b\\0\"\n"
        "@=\"default\"\n"
        "\"emoji\"=\"\\xd83d\\xde00\"\n"
        "\n[Software\\\\Other] 1\n\"path\"=\"elsewhere\"\n");
    const std::string key = "software\\wow6432node\\gog.com\\games\\1207";
    ASSERT_NE(registry.Value(key, "PATH"), nullptr);
    EXPECT_EQ(*registry.Value(key, "PATH"), "C:\\GOG Games\\Tessmir \xC4\x8C\xC3\xA1st");
    EXPECT_EQ(*registry.Value("Software\\Wow6432Node\\GOG.com\\Games\\1207", "exe"),
              "%ProgramFiles%\\a \"b\"");
    EXPECT_EQ(*registry.Value(key, "emoji"), "\xF0\x9F\x98\x80");
    EXPECT_EQ(registry.Value(key, "size"), nullptr);
    EXPECT_EQ(registry.Value(key, "bin"), nullptr);
    EXPECT_EQ(registry.Value(key, "multi"), nullptr);
    // Only the direct child's name is given: "1207", not its full key.
    EXPECT_EQ(registry.Subkeys("Software\\Wow6432Node\\GOG.com\\Games"), Paths{"1207"});
    EXPECT_EQ(*registry.Value("software\\other", "path"), "elsewhere");
}

// An unterminated value, a line with an unterminated name and a line with an empty name are
// skipped one by one, and the rest is still read. Values under an unclosed header or a key the
// filter refuses are not kept.
TEST(WineRegistry, KeepsOnlyWantedKeysAndSkipsBrokenLines) {
    const find::WineRegistry registry = find::WineRegistry::Parse(
        "[Software\\\\Valve\\\\Steam] 1\n\"InstallPath\"=\"C:\\\\Steam\"\n"
        "\"broken\"=\"no end\n\"x\n=\"\"\n[unclosed\n\"path\"=\"lost\"\n"
        "[Software\\\\Unwanted] 1\n\"path\"=\"no\"\n",
        find::IsRecordKey);
    EXPECT_EQ(*registry.Value("software\\valve\\steam", "installpath"), "C:\\Steam");
    EXPECT_EQ(registry.Value("software\\valve\\steam", "broken"), nullptr);
    EXPECT_EQ(registry.Value("software\\unwanted", "path"), nullptr);
    EXPECT_EQ(registry.Value("unclosed", "path"), nullptr);
}

// Each answer names the hive and the key or value asked for, so a record's path shows where it was
// read. GOG games exist only under the machine hive, and each hive has one uninstall entry, "m" or
// "u".
class FakeRegistry final : public find::RegistryReader {
public:
    std::vector<std::string> Subkeys(find::Hive hive, const std::string& key) const override {
        if (hive == find::Hive::LocalMachine && key == "Software\\GOG.com\\Games") {
            return {"1", "2"};
        }
        if (key == "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall") {
            return {hive == find::Hive::LocalMachine ? "m" : "u"};
        }
        return {};
    }
    std::vector<std::string> StringValues(find::Hive hive, const std::string& key,
                                          const std::string& name) const override {
        const std::string where = hive == find::Hive::LocalMachine ? "HKLM\\" : "HKCU\\";
        if (name == "path" || name == "InstallLocation") {
            return {where + key};
        }
        if (name == "SteamPath" || name == "InstallPath") {
            return {where + name};
        }
        return {};
    }
};

// Four records: the two GOG games under HKLM, then the uninstall entries with HKLM's before
// HKCU's. The Steam roots hold exactly the current user's SteamPath and the machine's InstallPath,
// in that order, even though the fake answers both names for any key.
TEST(RegistryRecords, GogFirstThenUninstallEntriesThenSteamRoots) {
    const std::vector<find::Record> records = find::GameRecords(FakeRegistry());
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].path, "HKLM\\Software\\GOG.com\\Games\\1");
    EXPECT_EQ(records[0].source, find::Source::Gog);
    EXPECT_EQ(records[1].path, "HKLM\\Software\\GOG.com\\Games\\2");
    EXPECT_EQ(records[2].path, "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\m");
    EXPECT_EQ(records[2].source, find::Source::UninstallEntry);
    EXPECT_EQ(records[3].path, "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\u");
    EXPECT_EQ(find::SteamRoots(FakeRegistry()), (Paths{"HKCU\\SteamPath", "HKLM\\InstallPath"}));
    // Keys come in lower case; GOG game keys under Wow6432Node and Steam's key are kept, and the
    // Run key is not.
    EXPECT_TRUE(find::IsRecordKey("software\\wow6432node\\gog.com\\games\\12"));
    EXPECT_TRUE(find::IsRecordKey("software\\valve\\steam"));
    EXPECT_FALSE(find::IsRecordKey("software\\microsoft\\windows\\currentversion\\run"));
}

// Only keys directly in the game: block count, so exe under options, system: and wine: are passed
// over; '' in a single-quoted value becomes ', a double-quoted value loses its quotes and trailing
// space, and a " # ..." comment is dropped.
TEST(LutrisGame, ReadsTheGameBlocksOwnKeysOnly) {
    const find::LutrisGame game = find::ParseLutrisGame(
        "# comment\ngame:\n  args: ''\n  exe: '/home/h/Games/v/drive_c/It''s/vornam.exe'\n"
        "  options:\n    exe: /wrong\n  prefix: \"/home/h/Games/v\" \n"
        "  working_dir: /home/h/Games/v/drive_c/x # where\n"
        "system:\n  exe: /not/this\nwine:\n  prefix: /not/this\n");
    EXPECT_EQ(game.exe, "/home/h/Games/v/drive_c/It's/vornam.exe");
    EXPECT_EQ(game.prefix, "/home/h/Games/v");
    EXPECT_EQ(game.workingDir, "/home/h/Games/v/drive_c/x");
    // A flow mapping is not read as the game block, and after the control bytes the indented exe
    // is not taken either.
    const find::LutrisGame none =
        find::ParseLutrisGame("game: {exe: /flow}\n\x01\x02\n  exe: /x\n");
    EXPECT_EQ(none.exe, "");
}

TEST(HeroicInstalled, ReadsEveryInstallPathAndNothingOfADamagedList) {
    EXPECT_EQ(find::ParseHeroicInstalled(
                  "{\"installed\": [{\"platform\": \"windows\", \"install_path\": "
                  "\"/home/h/Games/Heroic/Tessmir \\u010c\", \"size\": 12.5e3, \"dlc\": [],"
                  " \"x\": {\"install_path\": \"/nested\"}, \"ok\": true, \"n\": null},"
                  " {\"install_path\": \"C:\\\\Hry\\/Vorna\"}, 5], \"other\": {}}"),
              (Paths{"/home/h/Games/Heroic/Tessmir \xC4\x8C", "C:\\Hry/Vorna"}));
    std::string deep = "{\"installed\": ";
    // Two arrays deeper than kMaxJsonDepth, never closed.
    for (std::size_t i = 0; i < find::kMaxJsonDepth + 2; ++i) {
        deep += "[";
    }
    // An unclosed top, a top that is an array, a string whose last quote is escaped, too deep a
    // nesting and empty text all give no paths.
    for (const std::string& text :
         {std::string("{\"installed\": [{\"install_path\": \"/a\"}"), std::string("[]"),
          std::string("{\"installed\": [{\"install_path\": \"/a\\\"}]}"), deep, std::string("")}) {
        EXPECT_EQ(find::ParseHeroicInstalled(text), Paths{}) << text;
    }
}

}  // namespace
