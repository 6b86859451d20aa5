/*
 * Wraps an os::File opened for update so that a one-byte read or write moving anything but one
 * byte raises the matching EInOutError.
 */
#include "GameFile.h"

#include "InOutError.h"

namespace reference {

GameFile::GameFile(const std::string& path)
    : file_(os::File::Open(path, os::File::Access::Update)) {}

unsigned char GameFile::ReadByte() {
    unsigned char byte = 0;
    if (file_.Read(&byte, 1) != 1) {
        throw EInOutError(EInOutError::kReadBeyondEnd);
    }
    return byte;
}

void GameFile::WriteByte(unsigned char byte) {
    if (file_.Write(&byte, 1) != 1) {
        throw EInOutError(EInOutError::kDiskFull);
    }
}

}  // namespace reference
