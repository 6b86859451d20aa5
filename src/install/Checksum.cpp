/*
 * Computes a streaming 64-bit hash: Update takes bytes split across any number of calls, keeping
 * an unfinished 32-byte stripe in pending_ and running whole stripes through four lanes, and Value
 * folds the lanes, the byte total and the leftover tail into the result. Because Value only reads
 * the state, it may be asked mid-stream and Update may go on after it. Hash64Of is the one-call
 * form of the same hash.
 */
#include "Checksum.h"

#include <bit>
#include <cstring>

namespace install {
namespace {

constexpr std::uint64_t kPrime1 = 0x9E3779B185EBCA87ull;
constexpr std::uint64_t kPrime2 = 0xC2B2AE3D27D4EB4Full;
constexpr std::uint64_t kPrime3 = 0x165667B19E3779F9ull;
constexpr std::uint64_t kPrime4 = 0x85EBCA77C2B2AE63ull;
constexpr std::uint64_t kPrime5 = 0x27D4EB2F165667C5ull;

std::uint64_t RotateLeft(std::uint64_t value, int bits) {
    // Valid only for bits from 1 to 63, since a shift by 64 is undefined; every call here passes a
    // constant in that range.
    return (value << bits) | (value >> (64 - bits));
}

// Little-endian whatever the machine; one load on a little-endian one.
std::uint64_t Load64(const unsigned char* p) {
    std::uint64_t value = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&value, p, sizeof value);
    } else {
        // Builds from p[7] down, so p[0] lands in the low byte, the same value the single load
        // gives on a little-endian machine.
        for (int i = 7; i >= 0; --i) {
            value = (value << 8) | p[i];
        }
    }
    return value;
}

// Assembled byte by byte, always little-endian; only Value's 4-byte tail uses it.
std::uint32_t Load32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint64_t Round(std::uint64_t lane, std::uint64_t input) {
    lane += input * kPrime2;
    lane = RotateLeft(lane, 31);
    return lane * kPrime1;
}

std::uint64_t Merge(std::uint64_t hash, std::uint64_t lane) {
    hash ^= Round(0, lane);
    return hash * kPrime1 + kPrime4;
}

// Each 8-byte word feeds its own lane, so the four lanes never depend on one another within a
// stripe.
void Stripe(std::uint64_t (&lanes)[4], const unsigned char* p) {
    lanes[0] = Round(lanes[0], Load64(p));
    lanes[1] = Round(lanes[1], Load64(p + 8));
    lanes[2] = Round(lanes[2], Load64(p + 16));
    lanes[3] = Round(lanes[3], Load64(p + 24));
}

}  // namespace

void Hash64::Update(const void* data, std::size_t count) {
    const auto* p = static_cast<const unsigned char*>(data);
    // Counts every byte, including those still waiting in pending_; Value mixes this total in.
    total_ += count;
    // Tops up the waiting stripe first: with 20 bytes pending, 5 new ones make 25 and return; 40
    // new ones take 12 to finish the stripe and leave 28 for the loop below.
    if (pendingCount_ > 0) {
        const std::size_t take = count < 32 - pendingCount_ ? count : 32 - pendingCount_;
        std::memcpy(pending_ + pendingCount_, p, take);
        pendingCount_ += take;
        p += take;
        count -= take;
        if (pendingCount_ < 32) {
            return;
        }
        Stripe(lanes_, pending_);
        pendingCount_ = 0;
    }
    // Local lanes: the compiler keeps them in registers across the loop.
    std::uint64_t lanes[4] = {lanes_[0], lanes_[1], lanes_[2], lanes_[3]};
    while (count >= 32) {
        Stripe(lanes, p);
        p += 32;
        count -= 32;
    }
    std::memcpy(lanes_, lanes, sizeof lanes);
    // Fewer than 32 bytes remain here; they wait for the next Update or for Value.
    std::memcpy(pending_, p, count);
    pendingCount_ = count;
}

std::uint64_t Hash64::Value() const {
    std::uint64_t hash;
    // At least one stripe has run only once 32 bytes have come; below that every byte is still in
    // pending_ and the lanes are never used.
    if (total_ >= 32) {
        hash = RotateLeft(lanes_[0], 1) + RotateLeft(lanes_[1], 7) + RotateLeft(lanes_[2], 12) +
               RotateLeft(lanes_[3], 18);
        for (const std::uint64_t lane : lanes_) {
            hash = Merge(hash, lane);
        }
    } else {
        hash = kPrime5;  // the seed, 0, plus kPrime5
    }
    hash += total_;
    const unsigned char* p = pending_;
    std::size_t left = pendingCount_;
    // The tail, always under 32 bytes, goes in 8-byte words, then at most one 4-byte word, then
    // single bytes: 15 bytes are taken as 8, 4 and 3.
    for (; left >= 8; p += 8, left -= 8) {
        hash ^= Round(0, Load64(p));
        hash = RotateLeft(hash, 27) * kPrime1 + kPrime4;
    }
    if (left >= 4) {
        hash ^= static_cast<std::uint64_t>(Load32(p)) * kPrime1;
        hash = RotateLeft(hash, 23) * kPrime2 + kPrime3;
        p += 4;
        left -= 4;
    }
    for (; left > 0; ++p, --left) {
        hash ^= *p * kPrime5;
        hash = RotateLeft(hash, 11) * kPrime1;
    }
    // Final shifts and multiplies spread every input bit over the whole result.
    hash ^= hash >> 33;
    hash *= kPrime2;
    hash ^= hash >> 29;
    hash *= kPrime3;
    hash ^= hash >> 32;
    return hash;
}

std::uint64_t Hash64Of(std::string_view bytes) {
    Hash64 hash;
    hash.Update(bytes);
    return hash.Value();
}

}  // namespace install
