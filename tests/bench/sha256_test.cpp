/*
 * Checks SHA-256 against known digests, and a hash fed in two pieces against the one-call digest
 * of the same bytes.
 */
#include "bench/sha256.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pyrelite {
namespace {

std::string digest_of(const std::string& text) {
    return sha256_hex(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

TEST(Sha256, KnownVectors) {
    EXPECT_EQ(digest_of(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(digest_of("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // 56 bytes: the padding no longer fits the block and spills into a second one.
    EXPECT_EQ(digest_of("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    // 1,000,000 bytes are exactly 15,625 blocks of 64, so the padding takes a block of its own.
    EXPECT_EQ(digest_of(std::string(1000000, 'a')),
              "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

TEST(Sha256, PiecewiseUpdatesEqualOneUpdate) {
    std::vector<std::uint8_t> bytes(1000);
    // The cast keeps the low 8 bits: i = 9 gives 286, stored as 30. Values repeat only every 256
    // bytes, so neighbouring blocks differ.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 31 + 7);
    const std::string whole = sha256_hex(bytes);
    // Around the 64-byte block: 63 leaves one byte for the second update to fill, 64 ends on the
    // boundary, 65 carries one byte over.
    for (std::size_t split : {1u, 63u, 64u, 65u, 500u, 999u}) {
        Sha256 hash;
        hash.update(std::span(bytes).first(split));
        hash.update(std::span(bytes).subspan(split));
        EXPECT_EQ(to_hex(hash.finish()), whole) << "split at " << split;
    }
}

}  // namespace
}  // namespace pyrelite
