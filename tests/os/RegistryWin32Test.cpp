// The registry reader on keys this test writes below HKCU\Software (removed again): string
// values in both views, what is no string, missing keys, the bound on subkeys.
#include <gtest/gtest.h>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <string>
#include <vector>

#include "Registry.h"

namespace {

using os::registry::Root;
using os::registry::View;

// Creates a tree of keys under HKCU\Software before each test and deletes it afterwards. Games\1
// holds a plain string, Games\2 an expandable string, Games\3 a string under another name plus a
// DWORD named path.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the key name keeps test processes that run at the same time from
        // sharing or deleting each other's keys.
        key_ = "Software\\VornaRegistryTest" + std::to_string(::GetCurrentProcessId());
        Set(key_ + "\\Games\\1", "path", REG_SZ, "C:\\GOG Games\\Vorna");
        Set(key_ + "\\Games\\2", "path", REG_EXPAND_SZ, "%SystemDrive%\\Hry");
        Set(key_ + "\\Games\\3", "other", REG_SZ, "x");
        const DWORD number = 7;
        // RegCreateKeyEx opens the key that Set just made, so Games\3 gets a DWORD "path" next to
        // its string "other".
        HKEY handle = Create(key_ + "\\Games\\3");
        ::RegSetValueExA(handle, "path", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                         sizeof number);
        ::RegCloseKey(handle);
    }
    void TearDown() override {
        // RegDeleteKey removes only keys without subkeys, so the children go first and the empty
        // suffix removes the test's own key last.
        for (const char* sub : {"\\Games\\1", "\\Games\\2", "\\Games\\3", "\\Games", ""}) {
            ::RegDeleteKeyA(HKEY_CURRENT_USER, (key_ + sub).c_str());
        }
    }

    static HKEY Create(const std::string& key) {
        HKEY handle = nullptr;
        // A failed create is recorded as a test failure, and the handle is still returned to the
        // caller, who closes it.
        EXPECT_EQ(::RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_WRITE,
                                    nullptr, &handle, nullptr),
                  ERROR_SUCCESS);
        return handle;
    }
    static void Set(const std::string& key, const char* name, DWORD type,
                    const std::string& value) {
        // The data size counts the terminating NUL, so the stored string ends with it.
        HKEY handle = Create(key);
        ::RegSetValueExA(handle, name, 0, type, reinterpret_cast<const BYTE*>(value.c_str()),
                         static_cast<DWORD>(value.size() + 1));
        ::RegCloseKey(handle);
    }

    std::string key_;
};

TEST_F(RegistryTest, StringValuesAndSubkeysInBothViews) {
    // HKCU\Software is one key in both views.
    for (const View view : {View::Bits32, View::Bits64}) {
        EXPECT_EQ(os::registry::SubkeyNames(Root::CurrentUser, key_ + "\\Games", view, 10),
                  (std::vector<std::string>{"1", "2", "3"}));
        // A bound of 2 against three subkeys cuts the list to two names.
        EXPECT_EQ(os::registry::SubkeyNames(Root::CurrentUser, key_ + "\\Games", view, 2).size(),
                  2u);
        EXPECT_EQ(os::registry::StringValue(Root::CurrentUser, key_ + "\\Games\\1", "path", view),
                  "C:\\GOG Games\\Vorna");
        // The name is asked as "PATH" but stored as "path", and the registry matches value names
        // without regard to case.
        EXPECT_EQ(os::registry::StringValue(Root::CurrentUser, key_ + "\\Games\\2", "PATH", view),
                  "%SystemDrive%\\Hry")
            << "unexpanded";
        EXPECT_EQ(os::registry::StringValue(Root::CurrentUser, key_ + "\\Games\\3", "path", view),
                  std::nullopt)
            << "a number is no path";
        // Games\4 was never created, so a missing key gives no value rather than an error.
        EXPECT_EQ(os::registry::StringValue(Root::CurrentUser, key_ + "\\Games\\4", "path", view),
                  std::nullopt);
        // The keys exist only under HKCU, so the same path under HKLM yields an empty list.
        EXPECT_TRUE(
            os::registry::SubkeyNames(Root::LocalMachine, key_ + "\\Games", view, 10).empty());
    }
}

}  // namespace
