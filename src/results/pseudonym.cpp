/*
 * Replaces machine names with salted hashes and supplies the salt they need. pseudonym_salt uses a
 * salt passed in, or else has salt_kept_in read or create one in the user's data folder. A failure
 * comes back as an empty salt with its reason in `error`, so that field has to be looked at before
 * the salt goes to pseudonym. The file is the only state kept from one call to the next.
 */
#include "results/pseudonym.h"

#include <array>
#include <cstdint>
#include <random>
#include <span>

#include "bench/sha256.h"
#include "platform/file_io.h"
#include "platform/file_lock.h"
#include "platform/program_paths.h"
#include "platform/utf8_path.h"

namespace pyrelite {

namespace {

constexpr std::string_view prefix = "anon-";
constexpr std::size_t hex_digits = 12;  // 48 bits: no two machines of a fleet of a million share one by chance
constexpr std::size_t max_salt_file_bytes = 4096;

// The ends are cut because salt_kept_in writes a newline after the salt: the run that makes it and
// the runs that read it back must hash the same bytes. Text of whitespace alone gives an empty
// string.
std::string trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

std::string random_salt() {
    std::random_device device;
    std::uint8_t bytes[32];
    for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(device());
    return to_hex(bytes);
}

}  // namespace

bool is_pseudonym(std::string_view name) {
    // The prefix has 5 characters and the hash 12, so a name must be exactly 17 long; uppercase
    // hex digits do not count.
    if (name.size() != prefix.size() + hex_digits || !name.starts_with(prefix)) return false;
    return name.substr(prefix.size()).find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

std::string pseudonym(std::string_view salt, std::string_view name) {
    if (name.empty() || is_pseudonym(name)) return std::string(name);
    Sha256 hash;
    const auto bytes = [](std::string_view text) {
        return std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    };
    hash.update(bytes(salt));
    const std::uint8_t separator = 0;  // so that salt "ab" and name "c" differ from salt "a" and name "bc"
    hash.update(std::span<const std::uint8_t>(&separator, 1));
    hash.update(bytes(name));
    const std::array<std::uint8_t, 32> digest = hash.finish();
    return std::string(prefix) + to_hex(digest).substr(0, hex_digits);
}

PseudonymSalt salt_kept_in(const std::string& path) {
    create_private_directories(utf8_from_path(path_from_utf8(path).parent_path()));
    // Two programs starting at once must not each make a salt of their own.
    const FileLock lock(path + ".lock");
    if (!lock.held()) return {{}, path, "cannot keep a salt in " + path + ": its lock file cannot be opened"};
    // The lock is held until the function returns, so it covers the read and the write that may
    // follow.
    const FileContent content = read_regular_file(path, max_salt_file_bytes);
    if (content.status == FileReadStatus::read) {
        std::string salt = trimmed(content.bytes);
        if (!salt.empty()) {
            PseudonymSalt kept{std::move(salt), path, {}, {}};
            if (readable_by_others(path)) {
                kept.warning = "the salt in " + path +
                               " can be read by other users, who could then find machine names behind pseudonyms "
                               "by hashing guesses: chmod 600 " +
                               path;
            }
            return kept;
        }
    } else if (content.status != FileReadStatus::absent) {
        // A file that exists but cannot be read is left as it is: a new salt in its place would
        // give the same machines other pseudonyms.
        return {{}, path, "cannot read the salt in " + path + " (not a small regular file, or not readable)"};
    }
    // Reached when the file is absent or holds nothing but whitespace.
    std::string salt = random_salt();
    std::string why_not;
    // A salt that could not be stored is not handed out, since the next run would make a different
    // one.
    if (!write_file_atomically(path, salt + "\n", &why_not, FileAccess::owner_only)) {
        return {{}, path, "cannot keep a salt in " + path + " (" + why_not + ")"};
    }
    return {std::move(salt), path, {}};
}

PseudonymSalt pseudonym_salt(const std::string& given) {
    if (!given.empty()) return {given, "--salt", {}};
    const std::string directory = user_data_directory();
    if (directory.empty()) return {{}, {}, "no user data folder to keep a salt in"};
    return salt_kept_in(utf8_from_path(path_from_utf8(directory) / "pseudonym-salt"));
}

}  // namespace pyrelite
