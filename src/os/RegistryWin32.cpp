// The registry, read only, through the calls Windows XP has (RegGetValue came with Vista).

#include "WindowsApi.h"

#include "Probe.h"
#include "Registry.h"

namespace os::registry {
namespace {

// The longest value read: a path, with room to spare.
constexpr DWORD kValueLimit = 32 * 1024;

HKEY RootKey(Root root) {
    return root == Root::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

// An open key, closed on destruction; null when it could not be opened.
class OpenKey {
public:
    OpenKey(Root root, const std::string& key, View view) {
        const REGSAM flag = view == View::Bits32 ? KEY_WOW64_32KEY : KEY_WOW64_64KEY;
        if (::RegOpenKeyExA(RootKey(root), key.c_str(), 0, KEY_READ | flag, &handle_) !=
            ERROR_SUCCESS) {
            handle_ = nullptr;
        }
    }
    ~OpenKey() {
        if (handle_ != nullptr) {
            ::RegCloseKey(handle_);
        }
    }
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;

    HKEY Handle() const { return handle_; }

private:
    HKEY handle_ = nullptr;
};

}  // namespace

std::vector<std::string> SubkeyNames(Root root, const std::string& key, View view,
                                     std::size_t limit) {
    std::vector<std::string> names;
    const OpenKey open(root, key, view);
    if (open.Handle() == nullptr) {
        return names;
    }
    for (DWORD index = 0; names.size() < limit; ++index) {
        char name[256];  // a key's name has at most 255 characters
        DWORD length = sizeof name;
        const LONG result = ::RegEnumKeyExA(open.Handle(), index, name, &length, nullptr, nullptr,
                                            nullptr, nullptr);
        if (result == ERROR_MORE_DATA) {
            continue;
        }
        if (result != ERROR_SUCCESS) {
            break;
        }
        names.emplace_back(name, length);
    }
    return names;
}

std::optional<std::string> StringValue(Root root, const std::string& key, const std::string& name,
                                       View view) {
    const OpenKey open(root, key, view);
    if (open.Handle() == nullptr) {
        return std::nullopt;
    }
    DWORD type = 0;
    DWORD size = 0;
    if (::RegQueryValueExA(open.Handle(), name.c_str(), nullptr, &type, nullptr, &size) !=
            ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ) || size > kValueLimit) {
        return std::nullopt;
    }
    std::string value(size + 1, '\0');
    DWORD got = size;
    if (::RegQueryValueExA(open.Handle(), name.c_str(), nullptr, &type,
                           reinterpret_cast<BYTE*>(value.data()), &got) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ) || got > size) {
        return std::nullopt;
    }
    // The value may or may not end in its terminator.
    value.resize(got);
    while (!value.empty() && value.back() == '\0') {
        value.pop_back();
    }
    return value;
}

}  // namespace os::registry
