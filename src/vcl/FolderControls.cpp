/*
 * Browses the file system through the process's current folder: the folder list changes that
 * folder and reads it back, and the volume selector follows the list. The list keeps items_ and
 * itemPaths_ parallel, rebuilds them in BuildItems on every change, and pushes them to its peer.
 * The two controls point at each other through dirList_ and driveCombo_, and each destructor
 * clears the other's pointer. SetDirectory calls DirectoryChanged, so the selector shows the right
 * volume and remembers the folder for it.
 */
#include "FolderControls.h"

#include <stdexcept>

#include "Application.h"
#include "Backend.h"
#include "Os.h"

namespace vcl {
namespace {

// Adds a separator unless one already ends the path: "/" stays "/", "/home" becomes "/home/", and
// an empty string becomes the separator alone.
std::string WithSeparator(const std::string& folder) {
    const char separator = os::PathSeparator();
    return !folder.empty() && folder.back() == separator ? folder : folder + separator;
}

// A folder control cannot be top-level: HandleNeeded on a parentless one reaches CreatePeer with
// null and throws here.
ControlPeer& RequireParent(ControlPeer* parent) {
    if (parent == nullptr) {
        throw std::logic_error("a folder control needs a parent before it is shown");
    }
    return *parent;
}

}  // namespace

TDirectoryListBox::TDirectoryListBox(TComponent* owner) : TWinControl(owner) {
    SetTabStop(true);
    directory_ = os::CurrentFolder();
    std::vector<std::string> subfolders;
    try {
        subfolders = os::Subfolders(directory_);
    } catch (const EInOutError&) {
        // An unreadable current folder still shows the path down to it.
    }
    BuildItems(subfolders);
}

TDirectoryListBox::~TDirectoryListBox() {
    TDirectoryListBox::DestroyPeer();
    if (driveCombo_ != nullptr) {
        driveCombo_->dirList_ = nullptr;
    }
}

void TDirectoryListBox::SetDirectory(const std::string& folder) {
    // Read the folder before moving there, so that an unreadable one leaves everything as it was.
    std::vector<std::string> subfolders = os::Subfolders(folder);
    os::SetCurrentFolder(folder);
    // The items' paths are built from directory_, so when the path read back differs in its text
    // from `folder`, the subfolders are read again under that path.
    const std::string reached = os::CurrentFolder();
    if (reached != folder) {
        subfolders = os::Subfolders(reached);
    }
    directory_ = reached;
    BuildItems(subfolders);
    if (Peer() != nullptr) {
        static_cast<FolderListPeer*>(Peer())->SetItems(items_, currentIndex_);
    }
    if (driveCombo_ != nullptr) {
        driveCombo_->DirectoryChanged();
    }
}

void TDirectoryListBox::OpenItem(int index) {
    if (index >= 0 && static_cast<std::size_t>(index) < itemPaths_.size()) {
        SetDirectory(itemPaths_[static_cast<std::size_t>(index)]);
    }
}

void TDirectoryListBox::SetItemHeight(int height) {
    itemHeight_ = height;
    if (Peer() != nullptr) {
        static_cast<FolderListPeer*>(Peer())->SetItemHeight(height);
    }
}

// Rebuilds items_ and itemPaths_ in step, index for index. Path items carry true as their last
// field and subfolders false. Shown names are decoded by the backend; paths keep their raw bytes.
void TDirectoryListBox::BuildItems(const std::vector<std::string>& subfolders) {
    const Backend& backend = GetBackend();
    const char separator = os::PathSeparator();
    items_.clear();
    itemPaths_.clear();

    // The root is everything up to the first separator ("/", "C:\").
    const std::size_t rootEnd = directory_.find(separator);
    const std::string root =
        rootEnd == std::string::npos ? directory_ : directory_.substr(0, rootEnd + 1);
    items_.push_back({backend.DecodeFileName(root), 0, true});
    itemPaths_.push_back(root);

    // Trace with '/' and "/home/ann": root "/" is at depth 0, "home" at depth 1 with path "/home",
    // and "ann" at depth 2 with path "/home/ann", giving currentIndex_ 2. Subfolders follow at
    // depth 3. Empty segments from doubled separators add no item, and a path with no separator is
    // one root item.
    std::string path = root;
    int depth = 0;
    std::size_t start = root.size();
    while (start < directory_.size()) {
        std::size_t end = directory_.find(separator, start);
        if (end == std::string::npos) {
            end = directory_.size();
        }
        if (end > start) {
            const std::string name = directory_.substr(start, end - start);
            path = WithSeparator(path) + name;
            items_.push_back({backend.DecodeFileName(name), ++depth, true});
            itemPaths_.push_back(path);
        }
        start = end + 1;
    }
    currentIndex_ = static_cast<int>(items_.size()) - 1;

    for (const std::string& name : subfolders) {
        items_.push_back({backend.DecodeFileName(name), depth + 1, false});
        itemPaths_.push_back(WithSeparator(directory_) + name);
    }
}

std::unique_ptr<ControlPeer> TDirectoryListBox::CreatePeer(Backend& backend, ControlPeer* parent) {
    return backend.CreateFolderList(RequireParent(parent), *this);
}

void TDirectoryListBox::InitPeer() {
    TWinControl::InitPeer();
    auto* peer = static_cast<FolderListPeer*>(Peer());
    peer->SetItemHeight(itemHeight_);
    peer->SetItems(items_, currentIndex_);
}

void TDirectoryListBox::OnItemOpened(int index) {
    Dispatch([this, index] { OpenItem(index); });
}

// When no volumes are reported, the separator alone stands as the one volume, so volumes_ is never
// empty and Drive() always has an index.
TDriveComboBox::TDriveComboBox(TComponent* owner) : TWinControl(owner) {
    SetTabStop(true);
    volumes_ = os::Volumes();
    if (volumes_.empty()) {
        volumes_.push_back(std::string(1, os::PathSeparator()));
    }
}

TDriveComboBox::~TDriveComboBox() {
    TDriveComboBox::DestroyPeer();
    if (dirList_ != nullptr) {
        dirList_->driveCombo_ = nullptr;
    }
}

// Clears the old list's back-pointer before linking the new list, then selects the volume that
// holds the new list's folder.
void TDriveComboBox::SetDirList(TDirectoryListBox* list) {
    if (dirList_ != nullptr) {
        dirList_->driveCombo_ = nullptr;
    }
    dirList_ = list;
    if (dirList_ != nullptr) {
        dirList_->driveCombo_ = this;
        DirectoryChanged();
    }
}

const std::string& TDriveComboBox::Drive() const {
    return volumes_[static_cast<std::size_t>(selected_)];
}

// Picks the longest volume that is a prefix of `folder` ending on a separator boundary, else index
// 0. With volumes "/" and "/mnt/usb", "/mnt/usb/docs" matches both and gives "/mnt/usb", while
// "/mnt/usbx" matches only "/".
int TDriveComboBox::VolumeIndexOf(const std::string& folder) const {
    const char separator = os::PathSeparator();
    int best = 0;
    std::size_t bestLength = 0;
    for (std::size_t i = 0; i < volumes_.size(); ++i) {
        const std::string& volume = volumes_[i];
        const bool inside = folder.compare(0, volume.size(), volume) == 0 &&
                            (folder.size() == volume.size() || volume.back() == separator ||
                             folder[volume.size()] == separator);
        if (inside && volume.size() > bestLength) {
            best = static_cast<int>(i);
            bestLength = volume.size();
        }
    }
    return best;
}

void TDriveComboBox::DirectoryChanged() {
    if (dirList_ == nullptr) {
        return;
    }
    selected_ = VolumeIndexOf(dirList_->Directory());
    lastFolder_[volumes_[static_cast<std::size_t>(selected_)]] = dirList_->Directory();
    if (Peer() != nullptr) {
        static_cast<VolumeListPeer*>(Peer())->SetSelected(selected_);
    }
}

// Out-of-range indices and an unlinked selector are ignored. The remembered folder is tried first
// unless it is the root itself. If that folder can no longer be read, it is forgotten and the root
// is used; an EInOutError from the root reaches the caller.
void TDriveComboBox::ChooseVolume(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= volumes_.size() || dirList_ == nullptr) {
        return;
    }
    const std::string& volume = volumes_[static_cast<std::size_t>(index)];
    const auto last = lastFolder_.find(volume);
    if (last != lastFolder_.end() && last->second != volume) {
        try {
            dirList_->SetDirectory(last->second);
            return;
        } catch (const EInOutError&) {
            lastFolder_.erase(last);  // gone since: fall back to the volume's root
        }
    }
    dirList_->SetDirectory(volume);
}

std::unique_ptr<ControlPeer> TDriveComboBox::CreatePeer(Backend& backend, ControlPeer* parent) {
    return backend.CreateVolumeList(RequireParent(parent), *this);
}

void TDriveComboBox::InitPeer() {
    TWinControl::InitPeer();
    std::vector<std::string> names;
    names.reserve(volumes_.size());
    for (const std::string& volume : volumes_) {
        names.push_back(GetBackend().DecodeFileName(volume));
    }
    static_cast<VolumeListPeer*>(Peer())->SetItems(names, selected_);
}

void TDriveComboBox::OnItemChosen(int index) {
    Dispatch([this, index] { ChooseVolume(index); });
    // After a failure the selector shows again the volume the list is on.
    DirectoryChanged();
}

}  // namespace vcl
