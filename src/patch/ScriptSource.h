#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace patch {

// Where a script's bytes come from: a file, read a piece at a time as they are needed, or bytes
// already in memory (a payload's), read where they lie and never copied. Bytes in memory must
// outlive the reading.
class ScriptSource {
public:
    // The file at `path`, opened as os::File::Open opens it. Not explicit: a path is the common
    // source, passed as it is.
    ScriptSource(std::string path) : path_(std::move(path)) {}
    static ScriptSource InMemory(std::string_view bytes) {
        ScriptSource source{std::string()};
        source.bytes_ = bytes;
        source.inMemory_ = true;
        return source;
    }

    bool IsInMemory() const { return inMemory_; }
    const std::string& Path() const { return path_; }
    std::string_view Bytes() const { return bytes_; }

private:
    std::string path_;
    std::string_view bytes_;
    bool inMemory_ = false;
};

}  // namespace patch
