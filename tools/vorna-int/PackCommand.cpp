// vorna-int pack: one file for players, the installer program with the int folder appended.

#include <ostream>
#include <string>
#include <vector>

#include "ChecksumListReport.h"
#include "Commands.h"
#include "InOutError.h"
#include "IntFiles.h"
#include "Os.h"
#include "Payload.h"

namespace {

// Why `program` cannot carry a translation; empty when it can.
std::string RefusalOfProgram(const std::string& program, const std::string& bytes,
                             const std::optional<install::ProgramLayout>& layout) {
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
        std::string(install::kInstallerMarkHead) + std::string(install::kInstallerMarkTail);
    if (bytes.find(mark) == std::string::npos) {
        return program + " neni instalator cestiny do hry Vorna.";
    }
    return {};
}

}  // namespace

int RunPack(const std::string& intDir, const std::string& program, const std::string& output,
            std::ostream& out, std::ostream& err) {
    try {
        std::vector<install::PayloadFile> files;
        for (const install::Step& step : install::Steps()) {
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
        os::File file = os::File::Open(program, os::File::Access::ReadShared);
        const std::optional<install::ProgramLayout> layout = install::LayoutOfProgram(file);
        file.Close();
        std::string bytes = os::ReadWholeFile(program);
        if (const std::string refusal = RefusalOfProgram(program, bytes, layout);
            !refusal.empty()) {
            err << refusal << '\n';
            return kExitFindings;
        }
        const std::int64_t programSize = static_cast<std::int64_t>(bytes.size());
        const std::string payload = install::EncodePayload(files, programSize);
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
