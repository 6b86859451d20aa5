/*
 * Computes SHA-256 incrementally. Update keeps a partial block in pending_ and passes whole
 * 64-byte blocks to Compress, which runs either the processor's SHA instructions or the portable
 * rounds, according to a process-wide choice made on first use. Digest pads a copy of the state,
 * so a hash can take more bytes afterwards. UseSha256Code switches the choice, but only to code
 * this processor can run.
 */
#include "Sha256.h"

#include "Os.h"
#include "Pieces.h"

#include <atomic>
#include <cstring>
#include <stdexcept>

// The processor's SHA extensions (x86, since 2016 or so) hash several times faster than the
// portable code; an XP-era processor has none, so the one program asks the processor at run time.
#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define VORNA_SHA256_EXTENSIONS 1
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace translation {
namespace {

// The 64 round constants; the extension code loads them four at a time from consecutive entries,
// so both their order and their contiguity matter.
constexpr std::uint32_t kRoundConstants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// Takes bits from 1 to 31 only: 0 would shift by 32, which C++ leaves undefined; every use here
// passes a constant in that range.
constexpr std::uint32_t RotateRight(std::uint32_t value, int bits) {
    return (value >> bits) | (value << (32 - bits));
}

// SHA-256 reads its message as big-endian words, whatever the processor's own byte order.
std::uint32_t LoadBigEndian(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | static_cast<std::uint32_t>(p[3]);
}

// One block: expands its 16 words into the 64-word schedule, runs 64 rounds on copies of the
// state, then adds the result into the state, so each block builds on all the blocks before it.
void CompressBlock(std::uint32_t (&state)[8], const unsigned char* block) {
    std::uint32_t w[64];
    for (int i = 0; i < 16; ++i) {
        w[i] = LoadBigEndian(block + 4 * i);
    }
    for (int i = 16; i < 64; ++i) {
        const std::uint32_t s0 =
            RotateRight(w[i - 15], 7) ^ RotateRight(w[i - 15], 18) ^ (w[i - 15] >> 3);
        const std::uint32_t s1 =
            RotateRight(w[i - 2], 17) ^ RotateRight(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    std::uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
    for (int i = 0; i < 64; ++i) {
        const std::uint32_t s1 = RotateRight(e, 6) ^ RotateRight(e, 11) ^ RotateRight(e, 25);
        const std::uint32_t choice = (e & f) ^ (~e & g);
        const std::uint32_t t1 = h + s1 + choice + kRoundConstants[i] + w[i];
        const std::uint32_t s0 = RotateRight(a, 2) ^ RotateRight(a, 13) ^ RotateRight(a, 22);
        const std::uint32_t majority = (a & b) ^ (a & c) ^ (b & c);
        const std::uint32_t t2 = s0 + majority;
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
    state[5] += f;
    state[6] += g;
    state[7] += h;
}

void CompressPortably(std::uint32_t (&state)[8], const unsigned char* blocks, std::size_t count) {
    for (; count > 0; --count, blocks += 64) {
        CompressBlock(state, blocks);
    }
}

#ifdef VORNA_SHA256_EXTENSIONS
bool ProcessorHasShaExtensions() {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    // The extension code also uses SSE4.1's blend, so both features must be present; __get_cpuid
    // returns 0 when the processor lacks the leaf asked for.
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0 || (ecx & bit_SSE4_1) == 0) {
        return false;
    }
    if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) == 0) {
        return false;
    }
    return (ebx & (1u << 29)) != 0;  // CPUID.(EAX=7,ECX=0):EBX.SHA
}

// Four rounds per step: the state as ABEF and CDGH, as the instructions take it, and the message
// schedule four words at a time. A 32-bit caller may hand in a stack aligned to 4 bytes only,
// and the spills of the eight XMM registers there need 16: hence force_align_arg_pointer.
__attribute__((target("sha,sse4.1"), force_align_arg_pointer)) void CompressWithShaExtensions(
    std::uint32_t (&state)[8], const unsigned char* blocks, std::size_t count) {
    // Reverses the bytes within each 32-bit word, turning the block's big-endian words into native
    // ones, as LoadBigEndian does for the portable code.
    const __m128i byteSwap = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
    __m128i dcba = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&state[0]));
    __m128i hgfe = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&state[4]));
    // These shuffles rearrange state[0..7] from a..h order into the ABEF and CDGH registers; the
    // end of the function undoes this.
    const __m128i cdab = _mm_shuffle_epi32(dcba, 0xb1);
    hgfe = _mm_shuffle_epi32(hgfe, 0x1b);
    __m128i abef = _mm_alignr_epi8(cdab, hgfe, 8);
    __m128i cdgh = _mm_blend_epi16(hgfe, cdab, 0xf0);
    for (; count > 0; --count, blocks += 64) {
        const __m128i abefBefore = abef;
        const __m128i cdghBefore = cdgh;
        __m128i w[4];
        for (int i = 0; i < 4; ++i) {
            w[i] = _mm_shuffle_epi8(
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(blocks + 16 * i)), byteSwap);
        }
#pragma GCC unroll 16
        // Sixteen steps of four rounds give the 64. Each _mm_sha256rnds2_epu32 does two rounds, so
        // the shuffle moves the upper two of the four words down for the second call.
        for (int step = 0; step < 16; ++step) {
            __m128i words = _mm_add_epi32(
                w[step % 4],
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(&kRoundConstants[4 * step])));
            cdgh = _mm_sha256rnds2_epu32(cdgh, abef, words);
            words = _mm_shuffle_epi32(words, 0x0e);
            abef = _mm_sha256rnds2_epu32(abef, cdgh, words);
            // By step 12 the four registers already hold the schedule's last 16 words, so the
            // final four steps derive none.
            if (step < 12) {
                // The words of step + 4, from those of step .. step + 3.
                const __m128i later = w[(step + 3) % 4];
                w[step % 4] = _mm_sha256msg2_epu32(
                    _mm_add_epi32(_mm_sha256msg1_epu32(w[step % 4], w[(step + 1) % 4]),
                                  _mm_alignr_epi8(later, w[(step + 2) % 4], 4)),
                    later);
            }
        }
        abef = _mm_add_epi32(abef, abefBefore);
        cdgh = _mm_add_epi32(cdgh, cdghBefore);
    }
    // Back from ABEF and CDGH to the plain a..h order that the portable code and Digest expect.
    const __m128i feba = _mm_shuffle_epi32(abef, 0x1b);
    const __m128i dchg = _mm_shuffle_epi32(cdgh, 0xb1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&state[0]), _mm_blend_epi16(feba, dchg, 0xf0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&state[4]), _mm_alignr_epi8(dchg, feba, 8));
}
#endif

// The portable code always runs; the extensions run only in a build for x86 with GCC or Clang, and
// only when the processor reports them.
bool CodeRuns(Sha256Code code) {
    switch (code) {
        case Sha256Code::kPortable:
            return true;
        case Sha256Code::kShaExtensions:
#ifdef VORNA_SHA256_EXTENSIONS
            return ProcessorHasShaExtensions();
#else
            return false;
#endif
    }
    return false;
}

// The choice is made once, on the first call, by the static's initialisation. It is atomic so that
// a switch by UseSha256Code in one thread is read without a data race by hashes in another.
std::atomic<Sha256Code>& CodeInUse() {
    static std::atomic<Sha256Code> code{
        CodeRuns(Sha256Code::kShaExtensions) ? Sha256Code::kShaExtensions : Sha256Code::kPortable};
    return code;
}

void Compress(std::uint32_t (&state)[8], const unsigned char* blocks, std::size_t count) {
#ifdef VORNA_SHA256_EXTENSIONS
    // A relaxed load is enough: the value only selects which code runs and orders no other memory.
    if (CodeInUse().load(std::memory_order_relaxed) == Sha256Code::kShaExtensions) {
        CompressWithShaExtensions(state, blocks, count);
        return;
    }
#endif
    CompressPortably(state, blocks, count);
}

}  // namespace

bool Sha256CodeRuns(Sha256Code code) {
    return CodeRuns(code);
}

Sha256Code Sha256CodeInUse() {
    return CodeInUse().load();
}

void UseSha256Code(Sha256Code code) {
    if (!CodeRuns(code)) {
        throw std::invalid_argument("this processor cannot run the SHA-256 code asked for");
    }
    // A hash already midway picks up the new code at its next Compress call; both codes keep the
    // state in the same a..h order.
    CodeInUse().store(code);
}

// Example: with 60 bytes pending and 10 given, 4 complete the pending block, which is then
// compressed, and the other 6 become the new pending bytes. total_ counts every byte given,
// buffered or not.
void Sha256::Update(const void* data, std::size_t count) {
    const auto* p = static_cast<const unsigned char*>(data);
    total_ += count;
    if (pendingCount_ > 0) {
        const std::size_t take = count < 64 - pendingCount_ ? count : 64 - pendingCount_;
        std::memcpy(pending_ + pendingCount_, p, take);
        pendingCount_ += take;
        p += take;
        count -= take;
        if (pendingCount_ < 64) {
            return;
        }
        Compress(state_, pending_, 1);
        pendingCount_ = 0;
    }
    // Whole blocks are hashed straight from the caller's memory, with no copy into pending_.
    const std::size_t blocks = count / 64;
    if (blocks > 0) {
        Compress(state_, p, blocks);
        p += 64 * blocks;
        count -= 64 * blocks;
    }
    if (count > 0) {
        std::memcpy(pending_, p, count);
    }
    // Always fewer than 64 here, and 0 when the input ended on a block boundary.
    pendingCount_ = count;
}

std::array<unsigned char, 32> Sha256::Digest() const {
    // The padding goes into copies: the hash may be given more bytes after.
    std::uint32_t state[8];
    std::memcpy(state, state_, sizeof state);
    unsigned char tail[128] = {};
    std::memcpy(tail, pending_, pendingCount_);
    tail[pendingCount_] = 0x80;
    // Padding is 0x80, then zeros, then the length in bits as a big-endian 64-bit number in the
    // last 8 bytes. With 55 or fewer bytes pending this fits in one block. With 60 pending, the
    // 0x80 goes at 60 and the length at 120..127, so two blocks are compressed.
    const std::size_t tailSize = pendingCount_ < 56 ? 64 : 128;
    const std::uint64_t bits = total_ * 8;
    for (int i = 0; i < 8; ++i) {
        tail[tailSize - 1 - static_cast<std::size_t>(i)] =
            static_cast<unsigned char>(bits >> (8 * i));
    }
    Compress(state, tail, tailSize / 64);
    std::array<unsigned char, 32> digest{};
    for (std::size_t i = 0; i < 8; ++i) {
        for (std::size_t j = 0; j < 4; ++j) {
            digest[4 * i + j] = static_cast<unsigned char>(state[i] >> (24 - 8 * j));
        }
    }
    return digest;
}

std::string Sha256::HexDigest() const {
    constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (const unsigned char byte : Digest()) {
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 0x0f];
    }
    return hex;
}

std::string Sha256HexOf(std::string_view bytes) {
    Sha256 hash;
    hash.Update(bytes);
    return hash.HexDigest();
}

// Reads the file through ForEachPiece, so at most one piece of it is in memory, however large the
// file is.
std::string Sha256HexOfFile(const std::string& path) {
    const os::File file = os::File::Open(path, os::File::Access::ReadShared);
    Sha256 hash;
    ForEachPiece(
        file.Size(),
        [&file](std::int64_t at, char* out, std::size_t count) {
            return file.ReadAt(at, out, count);
        },
        [&hash](const char* bytes, std::size_t count) { hash.Update(bytes, count); });
    return hash.HexDigest();
}

}  // namespace translation
