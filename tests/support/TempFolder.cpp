/*
 * Makes a uniquely named folder under the system's temporary folder and, on destruction, restores
 * owner write permission throughout it and removes it. Helpers build paths in it, write whole
 * files (creating parent folders, truncating) and read them back as bytes. Failing to create the
 * folder, write a file or open one raises std::runtime_error.
 */
#include "TempFolder.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fs = std::filesystem;

TempFolder::TempFolder() {
    // The name joins a steady-clock stamp with a process-wide atomic counter, so calls within one
    // clock tick still differ.
    static std::atomic<unsigned> counter{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path candidate =
            fs::temp_directory_path() /
            ("vorna-test-" + std::to_string(stamp) + "-" + std::to_string(counter.fetch_add(1)));
        // create_directory returns false for an existing name, so a clash moves on to the next
        // count, up to 100 tries.
        if (fs::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // Read-only files must be writable again before they can go on Windows. A destructor must not
    // throw: the iterator's own ++ does when it meets what it cannot read (a path beyond MAX_PATH
    // on Windows), so step it with an error code and stop there.
    std::error_code stepError;
    for (fs::recursive_directory_iterator entry(path_, stepError), end; !stepError && entry != end;
         entry.increment(stepError)) {
        fs::permissions(entry->path(), fs::perms::owner_write, fs::perm_options::add, ignored);
    }
    fs::remove_all(path_, ignored);
}

std::string TempFolder::Folder() const {
    // Uses the system's preferred separator, a backslash on Windows and a slash elsewhere.
    return path_.string() + static_cast<char>(fs::path::preferred_separator);
}

std::string TempFolder::File(const std::string& name) const {
    return (path_ / name).string();
}

std::string TempFolder::Write(const std::string& name, const std::string& bytes) const {
    const fs::path target = path_ / name;
    fs::create_directories(target.parent_path());
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + target.string());
    }
    return target.string();
}

std::string TempFolder::Read(const std::string& name) const {
    return ReadFileBytes(File(name));
}

std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void MakeReadOnly(const std::string& path) {
    // Clears the write bits for owner, group and others; the destructor adds owner_write back
    // before removing the folder.
    fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
}
