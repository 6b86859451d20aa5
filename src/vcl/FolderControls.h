#pragma once

// The folder list and the volume selector that browse the file system through the process's
// current folder.

#include <map>
#include <string>
#include <vector>

#include "Component.h"

namespace vcl {

class TDriveComboBox;

// Shows the root, the folders down to the current one (selected), then the current folder's
// subfolders in sorted order. Opening an item makes it the process's current folder and reads
// the value back. The value is a full path without a trailing separator, except for a root.
class TDirectoryListBox : public TWinControl, private FolderListPeerListener {
public:
    explicit TDirectoryListBox(TComponent* owner);
    ~TDirectoryListBox() override;
    const char* ClassName() const override { return "TDirectoryListBox"; }

    // The current folder. Starts at the process's current folder when the list is created.
    const std::string& Directory() const { return directory_; }
    // Makes `folder` the process's current folder and the list's; raises EInOutError when it
    // cannot be read.
    void SetDirectory(const std::string& folder);
    // Opens item `index` as a double-click would.
    void OpenItem(int index);

    int ItemHeight() const { return itemHeight_; }
    void SetItemHeight(int height);

    // The items shown, and the full path each stands for.
    const std::vector<FolderListItem>& Items() const { return items_; }
    const std::vector<std::string>& ItemPaths() const { return itemPaths_; }
    // The index of the current folder in Items().
    int CurrentIndex() const { return currentIndex_; }

protected:
    std::unique_ptr<ControlPeer> CreatePeer(Backend& backend, ControlPeer* parent) override;
    void InitPeer() override;

private:
    friend class TDriveComboBox;
    void OnItemOpened(int index) override;
    void BuildItems(const std::vector<std::string>& subfolders);

    std::string directory_;
    int itemHeight_ = 16;
    std::vector<FolderListItem> items_;
    std::vector<std::string> itemPaths_;
    int currentIndex_ = 0;
    TDriveComboBox* driveCombo_ = nullptr;
};

// Lists the volumes (drive roots; on Linux "/" and the mount points). Choosing one moves the
// linked folder list to the last folder it showed on that volume (at first, the volume's root).
class TDriveComboBox : public TWinControl, private VolumeListPeerListener {
public:
    explicit TDriveComboBox(TComponent* owner);
    ~TDriveComboBox() override;
    const char* ClassName() const override { return "TDriveComboBox"; }

    TDirectoryListBox* DirList() const { return dirList_; }
    void SetDirList(TDirectoryListBox* list);

    const std::vector<std::string>& Volumes() const { return volumes_; }
    // The volume that holds the folder list's current folder.
    const std::string& Drive() const;
    // Chooses volume `index` as the user would.
    void ChooseVolume(int index);

protected:
    std::unique_ptr<ControlPeer> CreatePeer(Backend& backend, ControlPeer* parent) override;
    void InitPeer() override;

private:
    friend class TDirectoryListBox;
    void OnItemChosen(int index) override;
    void DirectoryChanged();
    int VolumeIndexOf(const std::string& folder) const;

    std::vector<std::string> volumes_;
    std::map<std::string, std::string> lastFolder_;
    int selected_ = 0;
    TDirectoryListBox* dirList_ = nullptr;
};

}  // namespace vcl
