#pragma once

// Inside the POSIX part of the OS layer only: what its files and paths share (PathsPosix.cpp
// defines it).

#include <sys/stat.h>

#include <string>

namespace os {

// Whether anything, a dangling link too, is at `path`.
bool Exists(const std::string& path);

bool IsFolder(const std::string& path);

// Splits "dir/name" into "dir/" and "name"; a bare name has the folder "".
void SplitPath(const std::string& path, std::string& folder, std::string& name);

// `path` itself when it exists, otherwise with its last name matched without regard to case.
std::string ResolveLastName(const std::string& path);

// Whether nobody may write the file by its mode bits.
bool IsMarkedReadOnly(const struct stat& info);

// Gives the open file or folder `descriptor` the owner and group that `model` has, where they
// differ, as far as the system lets the process: root, who may install into a player's folder,
// gives what it writes there to the player; anyone else, or a file system without owners (exFAT),
// keeps them as they are.
void GiveOwnerOf(int descriptor, const struct stat& model);

// GiveOwnerOf with the owner and group of the folder that holds `path`: what the program creates
// in a folder belongs to the folder's owner.
void GiveOwnerOfFolder(int descriptor, const std::string& path);

}  // namespace os
