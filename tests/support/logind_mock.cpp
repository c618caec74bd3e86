/*
 * Gives tests a throwaway system bus by running real programs as child processes and pointing
 * DBUS_SYSTEM_BUS_ADDRESS at a socket in a scratch directory. The bus comes up first and sets the
 * address, then the mock starts and inherits it, as does each dbus-send that queries it.
 * Long-lived children go through spawn and stop, short commands through output_of. Readiness is
 * observed, by a byte on a pipe or an answered call, and teardown runs in the opposite order.
 */
#include "support/logind_mock.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <thread>

namespace pyrelite::testing {

namespace {

// Only the test's own processes may talk on the bus; it listens in the scratch directory.
constexpr const char* bus_config = R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=@SOCKET@</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

// Starts `argv` with its standard output into `out_fd` (or /dev/null) and its error to /dev/null.
pid_t spawn(const std::vector<std::string>& argv, int out_fd = -1) {
    // The parent learns only that the fork worked. A program that cannot be executed shows up
    // later, as a child that has ended with status 127.
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        const int null = open("/dev/null", O_RDWR);
        dup2(null, STDIN_FILENO);
        dup2(out_fd >= 0 ? out_fd : null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        // Reached only when execvp fails. _exit skips the exit handlers and stdio flushing copied
        // from the test process, which exit would run a second time here.
        _exit(127);
    }
    return pid;
}

void stop(pid_t pid) {
    // Fields start at -1, and kill with -1 would signal every process the user may signal.
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    // Waiting reaps the child, so no zombie stays and the program is gone before its bus or
    // directory is.
    waitpid(pid, nullptr, 0);
}

// What `command` printed, or nothing when it failed.
std::optional<std::string> output_of(const std::string& command) {
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return std::nullopt;
    std::string text;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
    const int status = pclose(pipe);
    // Success with no output gives an empty string, not nullopt, so callers can test the optional
    // alone.
    if (status != 0) return std::nullopt;
    return text;
}

// The inhibitors in dbus-send's printout of ListInhibitors' a(ssssuu): each struct's four strings.
std::vector<Inhibitor> parse_inhibitors(const std::string& printout) {
    std::vector<std::string> strings;
    std::size_t at = 0;
    while ((at = printout.find("string \"", at)) != std::string::npos) {
        // Skips the 8 characters of the opening mark: in string "sleep" the text starts at s and
        // ends before the quote that closes the line.
        at += 8;
        const std::size_t end = printout.find("\"\n", at);
        strings.push_back(printout.substr(at, end - at));
        at = end;
    }
    std::vector<Inhibitor> list;
    // The two numbers of each struct carry no string mark, so 8 strings make two inhibitors, from
    // 0 and 4. An incomplete last group is dropped.
    for (std::size_t i = 0; i + 3 < strings.size(); i += 4) {
        list.push_back(Inhibitor{strings[i], strings[i + 1], strings[i + 2], strings[i + 3]});
    }
    return list;
}

}  // namespace

std::string missing_bus_tools() {
    if (!output_of("command -v dbus-daemon >/dev/null 2>&1")) return "dbus-daemon is not installed (Debian package dbus)";
    if (!output_of("command -v dbus-send >/dev/null 2>&1")) return "dbus-send is not installed (Debian package dbus-bin)";
    if (!output_of(std::string(PYRELITE_SYSTEM_PYTHON) + " -c 'import dbusmock' >/dev/null 2>&1")) {
        return std::string("python-dbusmock is not importable by ") + PYRELITE_SYSTEM_PYTHON +
               " (Debian package python3-dbusmock)";
    }
    return "";
}

ScopedEnvironment::ScopedEnvironment(std::string name, const std::string& value) : name_(std::move(name)) {
    // Copied before setenv, which may invalidate the pointer getenv returned. A variable set to
    // empty text is still remembered as set, and so is not unset later.
    if (const char* old = std::getenv(name_.c_str())) previous_ = old;
    setenv(name_.c_str(), value.c_str(), 1);
}

ScopedEnvironment::~ScopedEnvironment() {
    if (previous_) {
        setenv(name_.c_str(), previous_->c_str(), 1);
    } else {
        unsetenv(name_.c_str());
    }
}

PrivateSystemBus::PrivateSystemBus() {
    std::string config = bus_config;
    const std::string socket = dir_.file("system_bus_socket");
    // 8 is the length of @SOCKET@.
    config.replace(config.find("@SOCKET@"), 8, socket);
    write_text(dir_.file("bus.conf"), config);
    int address_pipe[2];
    if (pipe(address_pipe) != 0) throw std::runtime_error("pipe failed");
    // The daemon prints its address once it listens.
    daemon_ = spawn({"dbus-daemon", "--nofork", "--nopidfile", "--print-address=1",
                     "--config-file=" + dir_.file("bus.conf")},
                    address_pipe[1]);
    // With the parent's write end still open, the read below would block forever if the daemon
    // died without printing; closed, it returns 0.
    close(address_pipe[1]);
    char first = 0;
    const bool listening = read(address_pipe[0], &first, 1) == 1;
    close(address_pipe[0]);
    if (!listening) {
        // A constructor that throws never gets its destructor run, so the daemon has to be stopped
        // here.
        stop(daemon_);
        throw std::runtime_error("dbus-daemon did not start (package dbus)");
    }
    address_.emplace("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + socket);
}

PrivateSystemBus::~PrivateSystemBus() {
    stop(daemon_);
}

LogindMock::LogindMock() {
    mock_ = spawn({PYRELITE_SYSTEM_PYTHON, "-m", "dbusmock", "--system", "--template", "logind"});
    // Python and the mock take a moment to start, longer on a busy machine.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!output_of("dbus-send --system --print-reply --dest=org.freedesktop.login1 /org/freedesktop/login1 "
                      "org.freedesktop.login1.Manager.ListInhibitors >/dev/null 2>&1")) {
        int status = 0;
        // With WNOHANG the call returns 0 while the mock runs. Once it returns the pid, the child
        // is reaped and the number may be reused, so stop is called only if it has not ended.
        const bool ended = waitpid(mock_, &status, WNOHANG) == mock_;
        if (ended || std::chrono::steady_clock::now() > give_up) {
            if (!ended) stop(mock_);
            throw std::runtime_error("the mock logind did not start (package python3-dbusmock)");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

LogindMock::~LogindMock() {
    // This body runs before bus_ is destroyed, so the mock ends while its bus is still up.
    stop(mock_);
}

std::vector<Inhibitor> LogindMock::inhibitors() const {
    const std::optional<std::string> printout =
        output_of("dbus-send --system --print-reply --dest=org.freedesktop.login1 /org/freedesktop/login1 "
                  "org.freedesktop.login1.Manager.ListInhibitors 2>/dev/null");
    if (!printout) throw std::runtime_error("the mock logind did not answer ListInhibitors");
    return parse_inhibitors(*printout);
}

std::vector<Inhibitor> LogindMock::wait_for(const std::function<bool(const std::vector<Inhibitor>&)>& wanted,
                                            double seconds) const {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    std::vector<Inhibitor> seen = inhibitors();
    // The condition is tested before the clock, so even with zero seconds the list is fetched and
    // judged once. On a timeout the caller gets a list that did not satisfy it and must check for
    // itself.
    while (!wanted(seen) && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        seen = inhibitors();
    }
    return seen;
}

// dir_ is declared before address_, so the directory exists when the path is built from it.
NoSystemBus::NoSystemBus() : address_("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + dir_.file("no_bus_here")) {}

}  // namespace pyrelite::testing
