// UTF-16 as it arrives, in pieces, turned into UTF-8: what Windows PowerShell's `>` writes, read by
// the same code that reads every other results file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pyrelite {

// The code units of UTF-16 text, as UTF-8. Units arrive in any pieces; a pair split across pieces is
// joined, and a lone half of a pair becomes U+FFFD.
class Utf16Decoder {
public:
    explicit Utf16Decoder(bool big_endian) : big_endian_(big_endian) {}

    // Appends to `utf8` the characters that `bytes` completes.
    void decode(std::string_view bytes, std::string& utf8);
    // The end of the text: a half pair or an odd byte left over becomes U+FFFD.
    void finish(std::string& utf8);

private:
    void unit(char16_t u, std::string& utf8);

    bool big_endian_;
    std::optional<unsigned char> odd_byte_;
    char16_t high_ = 0;
};

}  // namespace pyrelite
