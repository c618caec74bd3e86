// SHA-256, used to fingerprint rendered images so that a run can be checked against the known
// digest of the benchmark image.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace pyrelite {

class Sha256 {
public:
    Sha256();
    void update(std::span<const std::uint8_t> bytes);
    std::array<std::uint8_t, 32> finish();  // the object must not be updated afterwards

private:
    void compress(const std::uint8_t* block);

    std::array<std::uint32_t, 8> state_;
    std::array<std::uint8_t, 64> buffer_{};
    std::size_t buffered_ = 0;
    std::uint64_t total_bytes_ = 0;
};

std::string to_hex(std::span<const std::uint8_t> bytes);

// Lower-case hex digest of `bytes`.
std::string sha256_hex(std::span<const std::uint8_t> bytes);

}  // namespace pyrelite
