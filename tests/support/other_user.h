// Acting as another user, for tests of files that belong to someone else. Linux, and only as root
// (the tests run as root, here and in CI).
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>

namespace pyrelite::testing {

// The user "nobody" of Debian and most systems.
inline constexpr uid_t nobody_uid = 65534;

// The name of the user `uid`, or the number where it has none.
std::string user_name(uid_t uid);

// Runs `body` in a child process that has become the user `uid` (with the group of that number and
// no other) and returns the text it returned. Nothing when the child could not become that user or
// did not end normally. Only root can change its user: check geteuid() first and skip otherwise.
std::optional<std::string> as_user(uid_t uid, const std::function<std::string()>& body);

}  // namespace pyrelite::testing
