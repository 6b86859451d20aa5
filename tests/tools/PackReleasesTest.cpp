// pack carries the int folder's lists and release folders in the payload's second version, and
// refuses an installer too old to read it: one that has the installer's mark but not the mark of
// the second version. The programs are this test's own executable, copied: it carries the
// installer's mark below, and a placeholder that a copy turns into the second version's mark.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "Commands.h"
#include "Os.h"
#include "Payload.h"
#include "TempFolder.h"

namespace {

constexpr char kInstallerMark[] = "VORNA-CESTINA:instalator-s-prekladem";
constexpr char kPlaceholder[] = "VORNA-CESTINA:XXXXXXXXXXXXXXXXXXX";
static_assert(sizeof kPlaceholder == sizeof "VORNA-CESTINA:cte-preklad-verze-2");

// This test's program as an installer of the first version only, or, with `readsVersion2`, with
// the second version's mark in place of the placeholder.
std::string Installer(const TempFolder& folder, const std::string& name, bool readsVersion2) {
    [[maybe_unused]] const char* volatile marks[] = {kInstallerMark, kPlaceholder};
    std::string bytes = ReadFileBytes(os::ExecutablePath());
    if (readsVersion2) {
        const std::size_t at = bytes.find(kPlaceholder);
        EXPECT_NE(at, std::string::npos);
        const std::string mark = std::string(translation::kInstallerMarkHead) +
                                 std::string(translation::kPayloadVersion2Mark);
        bytes.replace(at, mark.size(), mark);
    }
    const std::string path = folder.Write(name, bytes);
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
}

// An int folder made with a release folder "gog" (another vornam.exe).
void MakeWithRelease(const TempFolder& folder) {
    for (const char* release : {"cd", "gog"}) {
        const std::string exe = std::string(release) == "gog" ? std::string(64, 'G') : "";
        folder.Write(std::string(release) + "/vorna.dat", "abcdef");
        folder.Write(std::string(release) + "-t/vorna.dat", "abCDef");
        folder.Write(std::string(release) + "/vornam.exe", exe + "0123456789");
        folder.Write(std::string(release) + "-t/vornam.exe", exe + "01x3456789");
        folder.Write(std::string(release) + "/qorgen.dat", "q");
        folder.Write(std::string(release) + "-t/qorgen.dat", "q");
        folder.Write(std::string(release) + "-t/sound.ltx", "sound");
    }
    std::ostringstream out, err;
    ASSERT_EQ(vorna_int::RunMake(folder.File("cd"), folder.File("cd-t"), folder.File("int"),
                                 patch::OffsetBase::Decimal, out, err),
              vorna_int::kExitOk)
        << err.str();
    ASSERT_EQ(vorna_int::RunMakeRelease("gog", folder.File("gog"), folder.File("gog-t"),
                                        folder.File("int"), patch::OffsetBase::Decimal, out, err),
              vorna_int::kExitOk)
        << err.str();
}

TEST(PackReleases, AnInstallerTooOldForTheSecondVersionIsRefused) {
    TempFolder folder;
    MakeWithRelease(folder);
    const std::string old = Installer(folder, "stary", false);
    std::ostringstream out, err;
    EXPECT_EQ(vorna_int::RunPack(folder.File("int"), old, folder.File("jeden"), out, err),
              vorna_int::kExitFindings);
    EXPECT_EQ(err.str(), old +
                             " je starsi instalator: preklad se seznamy a slozkami vydani by "
                             "neprecetl. Zadejte novejsi instalator.\n");
    EXPECT_FALSE(std::filesystem::exists(folder.File("jeden")));
}

TEST(PackReleases, TheOneFileCarriesTheListsAndTheReleaseFolders) {
    TempFolder folder;
    MakeWithRelease(folder);
    const std::string program = Installer(folder, "novy", true);
    std::ostringstream out, err;
    ASSERT_EQ(vorna_int::RunPack(folder.File("int"), program, folder.File("jeden"), out, err),
              vorna_int::kExitOk)
        << err.str();
    const std::optional<translation::Payload> payload =
        translation::ReadProgramPayload(folder.File("jeden"));
    ASSERT_TRUE(payload.has_value());
    EXPECT_EQ(payload->version, 2);
    std::map<std::string, std::string> carried;
    for (const translation::PayloadFile& file : payload->files) {
        carried[file.name] = file.bytes;
    }
    std::map<std::string, std::string> expected;
    for (const char* name :
         {"vorna.int", "vornam.int", "qorgen.int", "sound.int", "kontrola.sha256", "puvodni.sha256",
          "gog/vornam.int", "gog/puvodni.sha256"}) {
        expected[name] = folder.Read(std::string("int/") + name);
    }
    EXPECT_EQ(carried, expected);
}

}  // namespace
