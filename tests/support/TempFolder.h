#pragma once

#include <filesystem>
#include <string>

// A fresh folder under the system's temporary folder, removed with everything in it when the
// object goes. Paths it hands out are byte strings, as the installer's code takes them.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // The folder with a trailing separator, as the installer's folder strings end.
    std::string Folder() const;
    // The full path of `name` inside the folder.
    std::string File(const std::string& name) const;

    // Writes `bytes` to `name` (creating folders on the way) and returns its full path.
    std::string Write(const std::string& name, const std::string& bytes) const;
    std::string Read(const std::string& name) const;

private:
    std::filesystem::path path_;
};

// Reads a whole file as bytes.
std::string ReadFileBytes(const std::string& path);
// Removes every write permission (the read-only attribute on Windows).
void MakeReadOnly(const std::string& path);
