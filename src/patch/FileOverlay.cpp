/*
 * Gives a read view of a file that takes writes in memory. Each written page of kPageSize bytes is
 * copied from the file into pages_ when first touched, and reads take those pages where they exist
 * and the file otherwise, through a window caching one stretch of it. size_ is the view's size,
 * and baseLimit_ is how much of the file still shows through after shrinking; file bytes past it
 * read as zero.
 */
#include "FileOverlay.h"

#include <algorithm>

namespace patch {

FileOverlay::FileOverlay(const std::string& path)
    : file_(os::File::Open(path, os::File::Access::ReadShared)),
      fileSize_(file_.Size()),
      baseLimit_(fileSize_),
      size_(fileSize_) {}

// Example: with baseLimit_ 100, offset 96 and count 10, four bytes come from the file and the last
// six are zeroed.
void FileOverlay::ReadBase(std::int64_t offset, char* out, std::size_t count) const {
    if (offset >= baseLimit_) {
        std::fill(out, out + count, '\0');
        return;
    }
    const auto available =
        static_cast<std::size_t>(std::min<std::int64_t>(baseLimit_ - offset, count));
    std::fill(out + available, out + count, '\0');
    if (FillWindow(offset, available)) {
        std::copy_n(window_.data() + (offset - windowStart_), available, out);
        return;
    }
    // The file may have shrunk meanwhile: what is gone reads as zero.
    file_.ReadAtZeroFilled(offset, out, available);
}

bool FileOverlay::FillWindow(std::int64_t offset, std::size_t count) const {
    const auto end = offset + static_cast<std::int64_t>(count);
    if (offset >= windowStart_ && end <= windowStart_ + static_cast<std::int64_t>(window_.size())) {
        return true;
    }
    if (count > kWindowSize / 2) {
        return false;  // a large read goes to the file directly
    }
    // The window starts at the page of `offset`, so that reads just before it are rare.
    windowStart_ = offset - offset % static_cast<std::int64_t>(kPageSize);
    window_.resize(kWindowSize);
    const std::size_t done = file_.ReadAt(windowStart_, window_.data(), window_.size());
    window_.resize(done);
    // This is false when the file yielded fewer bytes than the read needs, so the caller falls
    // back to a zero-filled read.
    return end <= windowStart_ + static_cast<std::int64_t>(done);
}

std::vector<char>& FileOverlay::PageFor(std::int64_t pageIndex) {
    auto found = pages_.find(pageIndex);
    if (found != pages_.end()) {
        return found->second;
    }
    // A new page is seeded from the file, so its bytes that no write touches keep the file's
    // values, or zeros past baseLimit_.
    std::vector<char> page(kPageSize);
    ReadBase(pageIndex * static_cast<std::int64_t>(kPageSize), page.data(), kPageSize);
    return pages_.emplace(pageIndex, std::move(page)).first->second;
}

std::string FileOverlay::Read(std::int64_t offset, std::size_t count) {
    if (offset < 0 || offset >= size_) {
        return {};
    }
    count = static_cast<std::size_t>(std::min<std::int64_t>(count, size_ - offset));
    std::string bytes(count, '\0');
    std::size_t done = 0;
    while (done < count) {
        const std::int64_t position = offset + static_cast<std::int64_t>(done);
        const std::int64_t pageIndex = position / static_cast<std::int64_t>(kPageSize);
        const auto inPage =
            static_cast<std::size_t>(position % static_cast<std::int64_t>(kPageSize));
        // Pieces never cross a page: a read starting two bytes before a page boundary with count 5
        // takes 2 bytes, then 3 from the next page.
        const std::size_t piece = std::min(count - done, kPageSize - inPage);
        const auto page = pages_.find(pageIndex);
        if (page != pages_.end()) {
            std::copy_n(page->second.data() + inPage, piece, bytes.data() + done);
        } else {
            ReadBase(position, bytes.data() + done, piece);
        }
        done += piece;
    }
    return bytes;
}

void FileOverlay::Write(std::int64_t offset, std::string_view data) {
    if (data.empty()) {
        return;  // writing nothing grows nothing, wherever it points
    }
    std::size_t done = 0;
    while (done < data.size()) {
        const std::int64_t position = offset + static_cast<std::int64_t>(done);
        const std::int64_t pageIndex = position / static_cast<std::int64_t>(kPageSize);
        const auto inPage =
            static_cast<std::size_t>(position % static_cast<std::int64_t>(kPageSize));
        const std::size_t piece = std::min(data.size() - done, kPageSize - inPage);
        std::copy_n(data.data() + done, piece, PageFor(pageIndex).data() + inPage);
        done += piece;
    }
    // A write past the end leaves a gap without pages. Reads there go to ReadBase, which gives
    // zeros past baseLimit_.
    size_ = std::max(size_, offset + static_cast<std::int64_t>(data.size()));
}

// Growing only moves size_. The new bytes read as zero, since they lie past baseLimit_ or on page
// parts that were zeroed or seeded as zero.
void FileOverlay::Resize(std::int64_t size) {
    if (size < size_) {
        baseLimit_ = std::min(baseLimit_, size);
        // Bytes of written pages past the cut read as zero when the file grows again.
        for (auto& [index, page] : pages_) {
            const std::int64_t start = index * static_cast<std::int64_t>(kPageSize);
            if (start + static_cast<std::int64_t>(kPageSize) > size) {
                // keep is clamped at zero, so a page lying wholly past the cut is zeroed whole.
                const auto keep = static_cast<std::size_t>(std::max<std::int64_t>(size - start, 0));
                std::fill(page.begin() + static_cast<std::ptrdiff_t>(keep), page.end(), '\0');
            }
        }
    }
    size_ = size;
}

}  // namespace patch
