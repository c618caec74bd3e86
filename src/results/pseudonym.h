// Machine names replaced for results that will be published. A pseudonym is a salted hash of the name:
// the same machine keeps the same pseudonym as long as the salt stays the same, so a fleet's results
// still group by machine, and nobody without the salt can find a name by hashing guesses ("node01",
// "node02", ...).
#pragma once

#include <string>
#include <string_view>

namespace pyrelite {

// "anon-" and the first 12 hex digits of the SHA-256 of the salt, a NUL and the name. An empty name
// stays empty, and so does a name that is already a pseudonym: results anonymized by `run` keep theirs
// when `compare` anonymizes them again.
std::string pseudonym(std::string_view salt, std::string_view name);

// Whether `name` has the form of a pseudonym.
bool is_pseudonym(std::string_view name);

struct PseudonymSalt {
    std::string salt{};
    std::string origin{};  // where it came from, for people: "--salt", "/home/ann/.local/share/pyrelite/..."
    std::string error{};   // why there is none; empty when there is
    // Something to say of a salt that was found: a kept salt that other users can read.
    std::string warning{};
};

// The salt kept in the file at `path`, made (32 random bytes, as hex) and kept there when the file does
// not exist yet, so that every later run of this user on this machine uses the same one. It is a
// secret: the file is made readable by its owner alone, in a folder made so where one was missing, and
// a kept salt that other users can read is used with a warning.
PseudonymSalt salt_kept_in(const std::string& path);

// The salt given (--salt) or, when none was, the one kept in "pseudonym-salt" in the user's data
// folder (beside the history of an installed copy).
PseudonymSalt pseudonym_salt(const std::string& given);

}  // namespace pyrelite
