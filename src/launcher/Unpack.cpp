/*
 * Decompresses a zstd stream read with pread from a byte range of an open file and feeds the
 * output to TarWriter, which writes the ustar archive's directories and regular files under a
 * folder. TarWriter is driven only by the bytes it receives. It gathers each 512-byte header,
 * copies that entry's data, then skips the padding to the next block, so the input can arrive in
 * chunks of any size split at any point. Each file is fdatasync'd before it is closed. Input that
 * ends early, a decoder error, an unfinished frame or a missing end block all raise a LaunchError.
 */
#include "Unpack.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zstd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "LaunchError.h"
#include "Messages.h"

namespace launcher {
namespace {

// The tar block size: each header is one block, and each file's data is padded to a multiple of
// it.
constexpr std::size_t kBlock = 512;

[[noreturn]] void Damaged(const std::string& source) {
    throw LaunchError{messages::Fill<messages::Id::DownloadDamaged>(source)};
}

[[noreturn]] void CannotWrite(const std::string& path, int error) {
    throw LaunchError{messages::Fill<messages::Id::CannotUnpack>(path, SystemText(error))};
}

// Reads digits up to the first NUL or space, so an empty field gives 0 and "0000755" gives 493.
// Any other character gives UINT64_MAX, which Header treats as damage.
std::uint64_t Octal(const char* field, std::size_t width) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width && field[i] != '\0' && field[i] != ' '; ++i) {
        if (field[i] < '0' || field[i] > '7') {
            return UINT64_MAX;
        }
        value = value * 8 + static_cast<std::uint64_t>(field[i] - '0');
    }
    return value;
}

// Stops at the first NUL, or keeps all `width` bytes when there is none, as with a name that fills
// its field.
std::string Field(const char* field, std::size_t width) {
    return std::string(field, strnlen(field, width));
}

// A name the archive may hold: relative, no empty or dot parts.
bool PlainName(const std::string& name) {
    if (name.empty() || name.front() == '/') {
        return false;
    }
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string::npos) {
            end = name.size();
        }
        const std::string part = name.substr(start, end - start);
        // An empty part is accepted only at the very end, so "a/" passes and "a//b" is refused.
        if (part == "." || part == ".." || (part.empty() && end != name.size())) {
            return false;
        }
        start = end + 1;
    }
    return true;
}

// The archive's entries as the decompressed bytes come in.
class TarWriter {
public:
    TarWriter(std::string folder, std::string source)
        : folder_(std::move(folder)), source_(std::move(source)) {}
    TarWriter(const TarWriter&) = delete;
    TarWriter& operator=(const TarWriter&) = delete;
    ~TarWriter() {
        if (file_ >= 0) {
            ::close(file_);
        }
    }

    // Each pass serves the current state in order: file data, then padding, then header bytes. A
    // call may stop partway through any of them, and the next call resumes there.
    void Take(const char* bytes, std::size_t count) {
        while (count > 0) {
            if (ended_) {
                return;  // what follows the end blocks is padding
            }
            if (left_ > 0) {
                const std::size_t part = count < left_ ? count : static_cast<std::size_t>(left_);
                Write(bytes, part);
                bytes += part;
                count -= part;
                left_ -= part;
                if (left_ == 0) {
                    Close();
                }
                continue;
            }
            if (padding_ > 0) {
                const std::size_t part = count < padding_ ? count : padding_;
                bytes += part;
                count -= part;
                padding_ -= part;
                continue;
            }
            // Fills only what the header still lacks: with 200 bytes held and 400 arriving, 312
            // are copied and the remaining 88 begin the next state.
            const std::size_t part = count < kBlock - held_ ? count : kBlock - held_;
            std::memcpy(header_ + held_, bytes, part);
            held_ += part;
            bytes += part;
            count -= part;
            if (held_ == kBlock) {
                held_ = 0;
                Header();
            }
        }
    }

    bool Ended() const { return ended_; }

private:
    void Header() {
        static const char kZero[kBlock] = {};
        // The first all-zero block ends the archive. Any second end block or trailing bytes are
        // then ignored by Take.
        if (std::memcmp(header_, kZero, kBlock) == 0) {
            ended_ = true;
            return;
        }
        // The ustar magic sits at offset 257 of the header.
        if (std::memcmp(header_ + 257, "ustar", 5) != 0) {
            Damaged(source_);
        }
        std::string name = Field(header_, 100);
        // The prefix field at 345 holds the leading folders of paths longer than 100 bytes.
        const std::string prefix = Field(header_ + 345, 155);
        if (!prefix.empty()) {
            name = prefix + "/" + name;
        }
        // Directory entries may end in '/'. Stripping it lets PlainName and mkdir see a plain
        // path.
        while (!name.empty() && name.back() == '/') {
            name.pop_back();
        }
        const std::uint64_t mode = Octal(header_ + 100, 8);
        const std::uint64_t size = Octal(header_ + 124, 12);
        if (!PlainName(name) || mode == UINT64_MAX || size == UINT64_MAX) {
            Damaged(source_);
        }
        const std::string path = folder_ + "/" + name;
        const char type = header_[156];
        if (type == '5') {
            if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) {
                CannotWrite(path, errno);
            }
        } else if (type == '0' || type == '\0') {
            path_ = path;
            file_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                           static_cast<mode_t>(mode & 0755));
            if (file_ < 0) {
                CannotWrite(path, errno);
            }
            left_ = size;
            // Rounds the data up to whole blocks: a size of 1000 leaves 24 bytes of padding, and
            // 1024 leaves none.
            padding_ = static_cast<std::size_t>((kBlock - size % kBlock) % kBlock);
            // An empty file has no data, so Take would never reach Close for it.
            if (size == 0) {
                Close();
            }
        } else {
            Damaged(source_);  // links and devices are never packed
        }
    }

    void Write(const char* bytes, std::size_t count) {
        while (count > 0) {
            // write may store fewer bytes than asked, so the loop continues until all are written.
            const ssize_t done = ::write(file_, bytes, count);
            if (done < 0) {
                if (errno == EINTR) {
                    continue;
                }
                CannotWrite(path_, errno);
            }
            bytes += done;
            count -= static_cast<std::size_t>(done);
        }
    }

    void Close() {
        // On disk before the folder takes its final name (CacheFolder.cpp): our own files only,
        // where a flush of the whole file system would wait for every other program's writes.
        if (::fdatasync(file_) != 0 || ::close(file_) != 0) {
            // Cleared before throwing, so the destructor does not close the descriptor a second
            // time.
            file_ = -1;
            CannotWrite(path_, errno);
        }
        file_ = -1;
    }

    std::string folder_;
    std::string source_;
    char header_[kBlock] = {};
    std::size_t held_ = 0;
    std::uint64_t left_ = 0;
    std::size_t padding_ = 0;
    std::string path_;
    int file_ = -1;
    bool ended_ = false;
};

struct FreeStream {
    void operator()(ZSTD_DStream* stream) const { ZSTD_freeDStream(stream); }
};

}  // namespace

void UnpackBundle(int fd, std::uint64_t offset, std::uint64_t size, const std::string& folder,
                  const std::string& source) {
    std::unique_ptr<ZSTD_DStream, FreeStream> stream(ZSTD_createDStream());
    if (!stream || ZSTD_isError(ZSTD_initDStream(stream.get()))) {
        throw LaunchError{messages::Text(messages::Id::NoMemory)};
    }
    TarWriter writer(folder, source);
    std::vector<char> in(ZSTD_DStreamInSize());
    std::vector<char> out(ZSTD_DStreamOutSize());
    // Stays the decoder's last return value: 0 once a frame has been fully decoded and flushed.
    std::size_t frameLeft = 1;  // nonzero until a frame has ended
    while (size > 0) {
        // Never reads past the payload range, and at most one input buffer at a time.
        const std::size_t want = size < in.size() ? static_cast<std::size_t>(size) : in.size();
        const ssize_t got = ::pread(fd, in.data(), want, static_cast<off_t>(offset));
        // Zero means the file ended before the payload range did.
        if (got <= 0) {
            Damaged(source);
        }
        offset += static_cast<std::uint64_t>(got);
        size -= static_cast<std::uint64_t>(got);
        ZSTD_inBuffer input{in.data(), static_cast<std::size_t>(got), 0};
        // One input chunk can yield more than an output buffer holds, so decoding repeats until
        // the decoder has taken the whole chunk.
        while (input.pos < input.size) {
            ZSTD_outBuffer output{out.data(), out.size(), 0};
            frameLeft = ZSTD_decompressStream(stream.get(), &output, &input);
            if (ZSTD_isError(frameLeft)) {
                Damaged(source);
            }
            writer.Take(out.data(), output.pos);
        }
    }
    // Whatever the decoder still holds once all input is in (a call after the frame's end
    // would begin the next frame).
    while (frameLeft != 0) {
        ZSTD_inBuffer input{nullptr, 0, 0};
        ZSTD_outBuffer output{out.data(), out.size(), 0};
        frameLeft = ZSTD_decompressStream(stream.get(), &output, &input);
        if (ZSTD_isError(frameLeft)) {
            Damaged(source);
        }
        writer.Take(out.data(), output.pos);
        // A partly filled output buffer means the decoder has nothing more to flush.
        if (output.pos < output.size) {
            break;
        }
    }
    // Both the zstd frame and the tar end block must be reached. Otherwise the payload was cut
    // short.
    if (frameLeft != 0 || !writer.Ended()) {
        Damaged(source);
    }
}

}  // namespace launcher
