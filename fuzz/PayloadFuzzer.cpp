// libFuzzer target: the payload a one-file installer carries, on arbitrary bytes. The bytes come
// from the download, so the reader must never crash, take the four scripts first in the step
// table's order, and after them (in the second version only) only names an int folder's list
// could name, once each; what it takes must read back the same from its own writing.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "ChecksumList.h"
#include "InOutError.h"
#include "Os.h"
#include "Payload.h"
#include "Steps.h"

namespace {

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "payload reader: %s\n", what.c_str());
    std::abort();
}

constexpr std::int64_t kStart = 4096;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    translation::Payload payload;
    try {
        payload = translation::DecodePayload(bytes, kStart);
    } catch (const EInOutError& error) {
        if (error.Code() != EInOutError::kDamagedInstaller) {
            Fail("refused with code " + std::to_string(error.Code()));
        }
        return 0;
    }
    const auto steps = translation::Steps();
    if (payload.files.size() < steps.size() ||
        (payload.version == 1 && payload.files.size() != steps.size()) ||
        (payload.version != 1 && payload.version != 2)) {
        Fail("version " + std::to_string(payload.version) + " with " +
             std::to_string(payload.files.size()) + " files");
    }
    for (std::size_t i = 0; i < payload.files.size(); ++i) {
        const std::string& name = payload.files[i].name;
        if (i < steps.size()) {
            if (name != steps[i].script) {
                Fail("took '" + name + "' for " + steps[i].script);
            }
            continue;
        }
        const translation::ListedName listed = translation::SplitListedName(name);
        if (!translation::IsPlainFileName(listed.file) ||
            (!listed.release.empty() && !translation::IsReleaseName(listed.release))) {
            Fail("took the name '" + name + "'");
        }
        for (std::size_t j = 0; j < i; ++j) {
            if (os::SameNameIgnoringCase(payload.files[j].name, name)) {
                Fail("took '" + name + "' twice");
            }
        }
    }
    const std::string again = payload.version == 1
                                  ? translation::EncodePayloadVersion1(payload.files, kStart)
                                  : translation::EncodePayload(payload.files, kStart);
    const translation::Payload reread = translation::DecodePayload(again, kStart);
    if (reread.version != payload.version || reread.files.size() != payload.files.size()) {
        Fail("its own writing reads back otherwise");
    }
    for (const translation::PayloadFile& file : payload.files) {
        const translation::PayloadFile* found = reread.Find(file.name);
        if (found == nullptr || found->bytes != file.bytes) {
            Fail("'" + file.name + "' reads back otherwise");
        }
    }
    return 0;
}
