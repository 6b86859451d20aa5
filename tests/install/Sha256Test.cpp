// SHA-256 against the standard's test vectors (FIPS 180-2, appendix B) and, around the padding's
// edges and for long messages of varied bytes, against digests of Python's hashlib; the same
// digest whatever pieces the bytes come in. Each test runs with each code (the portable one and
// the processor's SHA extensions), forced in turn, on every machine whose processor runs it.

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Sha256.h"

namespace {

struct Vector {
    std::string message;
    const char* digest;
};

const Vector kStandardVectors[] = {
    {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
     "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmno"
     "pqrsmnopqrstnopqrstu",
     "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
    {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
};

// Lengths where the length field just fits the last block, just does not, and whole blocks.
const Vector kPaddingEdges[] = {
    {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
    {std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
    {std::string(63, 'a'), "7d3e74a05d7db15bce4ad9ec0658ea98e3f06eeecf16b4c6fff2da457ddc2f34"},
    {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
    {std::string(65, 'a'), "635361c48bb9eab14198e76ea8ab7f1a41685d6ad62aa9146d301d4f17eb0ae0"},
    {std::string(119, 'a'), "31eba51c313a5c08226adf18d4a359cfdfd8d2e816b13f4af952f7ea6584dcfb"},
    {std::string(120, 'a'), "2f3d335432c70b580af0e8e1b3674a7c020d683aa5f73aaaedfdc55af904c21c"},
};

// Bytes that vary in every position of a block, so that a word or lane taken in the wrong
// order changes the digest.
std::string VariedBytes(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((i * i * 31 + (i >> 7)) & 0xff);
    }
    return bytes;
}

const Vector kLongMessages[] = {
    {VariedBytes(200), "ef157339b12e62011779ab825aea284c889d1e2db082df74749ee9e9b92d32bd"},
    {VariedBytes(4113), "5657a524631af2664afcef9402e3f135adb4e61657efb578c215d878fd47627a"},
    {VariedBytes(1000003), "4416270537367ef217e9d3da717af57b6dc2979d2c16b7f133a4e7c6898c93ee"},
};

class Sha256 : public testing::TestWithParam<translation::Sha256Code> {
protected:
    void SetUp() override {
        if (!translation::Sha256CodeRuns(GetParam())) {
            GTEST_SKIP() << "this processor has no SHA extensions";
        }
        before_ = translation::Sha256CodeInUse();
        translation::UseSha256Code(GetParam());
    }
    void TearDown() override { translation::UseSha256Code(before_); }

private:
    translation::Sha256Code before_ = translation::Sha256Code::kPortable;
};

INSTANTIATE_TEST_SUITE_P(EachCode, Sha256,
                         testing::Values(translation::Sha256Code::kPortable,
                                         translation::Sha256Code::kShaExtensions),
                         [](const testing::TestParamInfo<translation::Sha256Code>& param) {
                             return param.param == translation::Sha256Code::kPortable
                                        ? std::string("Portable")
                                        : std::string("ShaExtensions");
                         });

TEST_P(Sha256, GivesTheStandardsDigests) {
    for (const Vector& vector : kStandardVectors) {
        EXPECT_EQ(translation::Sha256HexOf(vector.message), vector.digest)
            << vector.message.size() << " bytes";
    }
    for (const Vector& vector : kPaddingEdges) {
        EXPECT_EQ(translation::Sha256HexOf(vector.message), vector.digest)
            << vector.message.size() << " bytes";
    }
    for (const Vector& vector : kLongMessages) {
        EXPECT_EQ(translation::Sha256HexOf(vector.message), vector.digest)
            << vector.message.size() << " bytes";
    }
}

TEST_P(Sha256, IsTheSameWhateverPiecesTheBytesComeIn) {
    // Pieces that end short of a block, on its edge and past it, many blocks at once, and empty
    // ones.
    const std::size_t pieceSizes[] = {1, 0, 63, 64, 65, 7, 128, 55, 9, 1000, 4099, 3};
    std::vector<const Vector*> vectors;
    for (const Vector& vector : kStandardVectors) {
        vectors.push_back(&vector);
    }
    for (const Vector& vector : kLongMessages) {
        vectors.push_back(&vector);
    }
    {
        for (const Vector* each : vectors) {
            const Vector& vector = *each;
            translation::Sha256 hash;
            std::size_t at = 0;
            for (std::size_t i = 0; at < vector.message.size(); ++i) {
                const std::size_t size = pieceSizes[i % std::size(pieceSizes)];
                hash.Update(std::string_view(vector.message).substr(at, size));
                at += size;
            }
            EXPECT_EQ(hash.HexDigest(), vector.digest) << vector.message.size() << " bytes";
        }
    }
}

// Every length across a few blocks, given whole and byte by byte, against the portable code's
// digest of the same bytes: the two codes agree wherever the padding and the pieces fall.
TEST_P(Sha256, AgreesWithThePortableCodeAtEveryLength) {
    const std::string bytes = VariedBytes(300);
    std::vector<std::string> portable;
    translation::UseSha256Code(translation::Sha256Code::kPortable);
    for (std::size_t size = 0; size <= bytes.size(); ++size) {
        portable.push_back(translation::Sha256HexOf(std::string_view(bytes).substr(0, size)));
    }
    translation::UseSha256Code(GetParam());
    for (std::size_t size = 0; size <= bytes.size(); ++size) {
        translation::Sha256 hash;
        for (std::size_t i = 0; i < size; ++i) {
            hash.Update(bytes.data() + i, 1);
        }
        EXPECT_EQ(hash.HexDigest(), portable[size]) << size << " bytes, byte by byte";
        EXPECT_EQ(translation::Sha256HexOf(std::string_view(bytes).substr(0, size)), portable[size])
            << size << " bytes";
    }
}

TEST(Sha256Code, IsTheExtensionsWhereTheProcessorHasThemAndRefusedElsewhere) {
    EXPECT_TRUE(translation::Sha256CodeRuns(translation::Sha256Code::kPortable));
    if (translation::Sha256CodeRuns(translation::Sha256Code::kShaExtensions)) {
        EXPECT_EQ(translation::Sha256CodeInUse(), translation::Sha256Code::kShaExtensions);
    } else {
        EXPECT_EQ(translation::Sha256CodeInUse(), translation::Sha256Code::kPortable);
        EXPECT_THROW(translation::UseSha256Code(translation::Sha256Code::kShaExtensions),
                     std::invalid_argument);
        EXPECT_EQ(translation::Sha256CodeInUse(), translation::Sha256Code::kPortable);
    }
}

TEST_P(Sha256, ADigestTakenMidwayLeavesTheHashToGoOn) {
    const Vector& longest = kStandardVectors[3];
    translation::Sha256 hash;
    hash.Update(longest.message.substr(0, 70));
    EXPECT_EQ(hash.HexDigest(), translation::Sha256HexOf(longest.message.substr(0, 70)));
    hash.Update(longest.message.substr(70));
    EXPECT_EQ(hash.HexDigest(), longest.digest);
}

}  // namespace
