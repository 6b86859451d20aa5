// What the finder's view of the disk shares on every system: the test hook of a silent path.

#include <chrono>
#include <cstdlib>
#include <thread>

#include "Probe.h"

namespace os {

void WaitIfSilent(const std::string& path) {
    // Never destroyed: a search left running may still ask while the program's statics end.
    static const std::string& silent = *[] {
        const char* value = std::getenv("VORNA_TEST_SILENT_PATH");
        return new std::string(value != nullptr ? value : "");
    }();
    if (silent.empty() || path.compare(0, silent.size(), silent) != 0) {
        return;
    }
    for (;;) {
        std::this_thread::sleep_for(std::chrono::hours(1));
    }
}

std::string EnvironmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

}  // namespace os
