// The registry, read only, through the calls Windows XP has (RegGetValue came with Vista).

#include "WindowsApi.h"

#include "InOutError.h"
#include "Probe.h"
#include "Registry.h"
#include "Win32Path.h"

namespace os::registry {
namespace {

// The longest value read, in bytes: a path, with room to spare.
constexpr DWORD kValueLimit = 64 * 1024;

// Names come from the finder's own tables; one that is no UTF-8 names nothing.
std::optional<std::wstring> WideName(const std::string& name) {
    try {
        return WideOf(name);
    } catch (const EInOutError&) {
        return std::nullopt;
    }
}

HKEY RootKey(Root root) {
    return root == Root::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

// An open key, closed on destruction; null when it could not be opened.
class OpenKey {
public:
    OpenKey(Root root, const std::string& key, View view) {
        const REGSAM flag = view == View::Bits32 ? KEY_WOW64_32KEY : KEY_WOW64_64KEY;
        const std::optional<std::wstring> wideKey = WideName(key);
        if (!wideKey || ::RegOpenKeyExW(RootKey(root), wideKey->c_str(), 0, KEY_READ | flag,
                                        &handle_) != ERROR_SUCCESS) {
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
        wchar_t name[256];  // a key's name has at most 255 characters
        DWORD length = sizeof name / sizeof name[0];
        const LONG result = ::RegEnumKeyExW(open.Handle(), index, name, &length, nullptr, nullptr,
                                            nullptr, nullptr);
        if (result == ERROR_MORE_DATA) {
            continue;
        }
        if (result != ERROR_SUCCESS) {
            break;
        }
        names.push_back(Utf8Of(std::wstring_view(name, length)));
    }
    return names;
}

std::optional<std::string> StringValue(Root root, const std::string& key, const std::string& name,
                                       View view) {
    const OpenKey open(root, key, view);
    if (open.Handle() == nullptr) {
        return std::nullopt;
    }
    const std::optional<std::wstring> wideName = WideName(name);
    if (!wideName) {
        return std::nullopt;
    }
    DWORD type = 0;
    DWORD size = 0;
    if (::RegQueryValueExW(open.Handle(), wideName->c_str(), nullptr, &type, nullptr, &size) !=
            ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ) || size > kValueLimit) {
        return std::nullopt;
    }
    std::wstring value(size / sizeof(wchar_t) + 1, L'\0');
    DWORD got = size;
    if (::RegQueryValueExW(open.Handle(), wideName->c_str(), nullptr, &type,
                           reinterpret_cast<BYTE*>(value.data()), &got) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ) || got > size) {
        return std::nullopt;
    }
    // The value may or may not end in its terminator.
    value.resize(got / sizeof(wchar_t));
    while (!value.empty() && value.back() == L'\0') {
        value.pop_back();
    }
    return Utf8Of(value);
}

}  // namespace os::registry
