// vorna-int pack: one file for players, the installer program with the int folder appended.

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "ChecksumList.h"
#include "ChecksumListReport.h"
#include "Commands.h"
#include "InOutError.h"
#include "IntFiles.h"
#include "Os.h"
#include "Payload.h"

namespace vorna_int {

namespace {

// Why `program` cannot carry a translation; empty when it can.
std::string RefusalOfProgram(const std::string& program, const std::string& bytes,
                             const std::optional<translation::ProgramLayout>& layout) {
    if (!layout) {
        return program + " neni program pro Windows ani pro Linux.";
    }
    if (layout->fileSize < layout->imageEnd) {
        return program + " je poskozeny: konci driv nez jeho obraz.";
    }
    // Packing after the signature would break it: the signature covers the payload too.
    if (layout->IsSigned()) {
        return program + " je podepsany: preklad pripojte k programu bez podpisu a podepiste az " +
               "vysledek.";
    }
    if (layout->HasPayload()) {
        return program + " uz nese preklad (nebo je poskozeny); zadejte program bez nej.";
    }
    const std::string mark =
        std::string(translation::kInstallerMarkHead) + std::string(translation::kInstallerMarkTail);
    if (bytes.find(mark) == std::string::npos) {
        return program + " neni instalator cestiny do hry Vorna.";
    }
    const std::string version2 = std::string(translation::kInstallerMarkHead) +
                                 std::string(translation::kPayloadVersion2Mark);
    if (bytes.find(version2) == std::string::npos) {
        return program +
               " je starsi instalator: preklad se seznamy a slozkami vydani by neprecetl. Zadejte "
               "novejsi instalator.";
    }
    return {};
}

// The files of the int folder a one-file installer carries beside the four scripts: its lists and
// the release folders' scripts and lists, as kontrola.sha256 names them.
std::vector<std::string> FurtherFilesOf(const std::string& intDir) {
    std::vector<std::string> names;
    const std::string listPath = PathIn(intDir, translation::kChecksumListName);
    if (!FileExists(listPath)) {
        return names;
    }
    names.push_back(translation::kChecksumListName);
    for (const translation::ChecksumLine& line :
         translation::ParseChecksumList(os::ReadWholeFile(listPath)).lines) {
        if (translation::IsFurtherTranslationFile(translation::SplitListedName(line.name))) {
            names.push_back(line.name);
        }
    }
    return names;
}

}  // namespace

int RunPack(const std::string& intDir, const std::string& program, const std::string& output,
            std::ostream& out, std::ostream& err) {
    try {
        std::vector<translation::PayloadFile> files;
        for (const translation::Step& step : translation::Steps()) {
            const std::string path = PathIn(intDir, step.script);
            if (!FileExists(path)) {
                err << "V adresari int chybi " << step.script << ": " << path << '\n';
                return kExitFindings;
            }
            files.push_back({step.script, os::ReadWholeFile(path)});
        }
        // The one file would carry scripts that the translator's own list calls damaged.
        if (const std::string problem = ReportChecksumList(intDir).problem; !problem.empty()) {
            err << "V adresari int: " << problem << '\n';
            return kExitFindings;
        }
        // The lists and the release folders' files go with the scripts, as the list names them:
        // it fits the folder (above), so each exists.
        for (const std::string& name : FurtherFilesOf(intDir)) {
            const translation::ListedName listed = translation::SplitListedName(name);
            const std::string folder =
                listed.release.empty() ? intDir : PathIn(intDir, listed.release);
            files.push_back({name, os::ReadWholeFile(PathIn(folder, listed.file))});
        }
        os::File file = os::File::Open(program, os::File::Access::ReadShared);
        const std::optional<translation::ProgramLayout> layout = translation::LayoutOfProgram(file);
        file.Close();
        std::string bytes = os::ReadWholeFile(program);
        if (const std::string refusal = RefusalOfProgram(program, bytes, layout);
            !refusal.empty()) {
            err << refusal << '\n';
            return kExitFindings;
        }
        const std::int64_t programSize = static_cast<std::int64_t>(bytes.size());
        const std::string payload = translation::EncodePayload(files, programSize);
        bytes += payload;
        // The program's permissions go with it: the Linux program stays executable.
        os::WriteFileOver(bytes, output, program);
        out << "Zapsan " << output << ": program " << programSize << " B, preklad "
            << payload.size() << " B\n";
        return kExitOk;
    } catch (const EInOutError& error) {
        err << error.Message() << '\n';
        return kExitFindings;
    }
}

}  // namespace vorna_int
