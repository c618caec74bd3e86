/*
 * Runs a function under another user's identity by forking: the child gives up root, calls the
 * function and writes its text into a pipe, which the parent reads to the end before it collects
 * the exit status. The text counts only when that status is 0.
 */
#include "support/other_user.h"

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pyrelite::testing {

std::string user_name(uid_t uid) {
    const struct passwd* entry = ::getpwuid(uid);
    return entry != nullptr ? entry->pw_name : std::to_string(uid);
}

std::optional<std::string> as_user(uid_t uid, const std::function<std::string()>& body) {
    int answer[2];
    if (::pipe(answer) != 0) return std::nullopt;
    const pid_t child = ::fork();
    if (child < 0) return std::nullopt;
    if (child == 0) {
        ::close(answer[0]);
        // Groups come first: after setuid the process is no longer root and could not change them.
        if (::setgroups(0, nullptr) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0) ::_exit(2);
        const std::string text = body();
        const bool sent = ::write(answer[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
        ::_exit(sent ? 0 : 3);
    }
    ::close(answer[1]);
    std::string text;
    char buffer[4096];
    // Reading before waitpid matters: a child with more text than the pipe holds would otherwise
    // block in write while the parent waits for it.
    for (ssize_t count; (count = ::read(answer[0], buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(answer[0]);
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return text;
}

}  // namespace pyrelite::testing
