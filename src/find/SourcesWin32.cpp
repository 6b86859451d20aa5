// The sources on Windows: c:\vorna\, then the registry's records in both views, then Steam's
// libraries and manifests.

#include <algorithm>

#include "Os.h"
#include "Registry.h"
#include "RegistryRecords.h"
#include "Search.h"
#include "Steam.h"

namespace find {
namespace {

os::registry::Root RootOf(Hive hive) {
    return hive == Hive::LocalMachine ? os::registry::Root::LocalMachine
                                      : os::registry::Root::CurrentUser;
}

constexpr os::registry::View kViews[] = {os::registry::View::Bits32, os::registry::View::Bits64};

// Both views; on 32-bit Windows they are one, and what they give twice is taken once.
class SystemRegistry final : public RegistryReader {
public:
    std::vector<std::string> Subkeys(Hive hive, const std::string& key) const override {
        std::vector<std::string> names;
        for (const os::registry::View view : kViews) {
            for (std::string& name :
                 os::registry::SubkeyNames(RootOf(hive), key, view, kMaxSubkeys)) {
                AddOnce(names, std::move(name), kMaxSubkeys);
            }
        }
        return names;
    }

    std::vector<std::string> StringValues(Hive hive, const std::string& key,
                                          const std::string& name) const override {
        std::vector<std::string> values;
        for (const os::registry::View view : kViews) {
            if (std::optional<std::string> value =
                    os::registry::StringValue(RootOf(hive), key, name, view)) {
                AddOnce(values, std::move(*value), kMaxSubkeys);
            }
        }
        return values;
    }
};

}  // namespace

void SearchThisSystem(Search& search) {
    search.Offer(os::FromWindowsPath("c:\\vorna\\"), Source::Default);
    const SystemRegistry registry;
    for (const Record& record : GameRecords(registry)) {
        if (search.TimeIsUp()) {
            return;
        }
        search.Offer(record.path, record.source);
    }
    // Steam writes its root with forward slashes ("c:/program files (x86)/steam").
    const PathMap windows = [](const std::string& path) {
        std::string mapped = path;
        std::replace(mapped.begin(), mapped.end(), '/', '\\');
        return mapped;
    };
    for (const std::string& root : SteamRoots(registry)) {
        SearchSteamRoot(search, windows(root), windows, nullptr);
    }
}

}  // namespace find
