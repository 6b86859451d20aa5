/*
 * Wraps xxHash's streaming XXH64 around a byte buffer inside the object. The constructor builds
 * the state in the buffer with placement new and resets it with seed 0. Update and Value then
 * reach that state through std::launder.
 */
#include "Xxh64.h"

#include <new>

// xxHash's own header, whole: no library to link, on either system.
#define XXH_INLINE_ALL
#include <xxhash.h>

namespace translation {
namespace {

// The build stops unless the buffer is large enough and aligned enough for the state.
static_assert(sizeof(XXH64_state_t) <= Xxh64::kStateSize);
static_assert(alignof(XXH64_state_t) <= alignof(std::uint64_t));

XXH64_state_t* StateIn(unsigned char* storage) {
    return std::launder(reinterpret_cast<XXH64_state_t*>(storage));
}

const XXH64_state_t* StateIn(const unsigned char* storage) {
    return std::launder(reinterpret_cast<const XXH64_state_t*>(storage));
}

}  // namespace

Xxh64::Xxh64() {
    XXH64_reset(new (state_) XXH64_state_t, 0);
}

void Xxh64::Update(const void* data, std::size_t count) {
    XXH64_update(StateIn(state_), data, count);
}

std::uint64_t Xxh64::Value() const {
    return XXH64_digest(StateIn(state_));
}

// One call with seed 0; this gives the same value as a fresh Xxh64 fed the same bytes.
std::uint64_t Xxh64Of(std::string_view bytes) {
    return XXH64(bytes.data(), bytes.size(), 0);
}

}  // namespace translation
