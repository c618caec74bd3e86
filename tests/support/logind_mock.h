// A system bus of the test's own for the code that keeps the machine awake: either a private D-Bus
// daemon with python-dbusmock's logind on it, or no bus at all. Either one is made the system bus of
// this process, and of the programs it starts, through DBUS_SYSTEM_BUS_ADDRESS, for the object's life.
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/scratch_directory.h"

namespace pyrelite::testing {

// Sets an environment variable for the object's life, then restores what was there.
class ScopedEnvironment {
public:
    ScopedEnvironment(std::string name, const std::string& value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string name_;
    std::optional<std::string> previous_;
};

struct Inhibitor {
    std::string what, who, why, mode;
    bool operator==(const Inhibitor&) const = default;
};

// Why a private bus with the mock logind cannot be had on this machine ("dbus-daemon is not
// installed (Debian package dbus)"), or an empty text when it can. The tests that need one skip with
// this text; scripts/install-deps.sh installs what they need.
std::string missing_bus_tools();

// A D-Bus daemon listening in a scratch directory, and nothing on it.
class PrivateSystemBus {
public:
    // Starts the daemon and waits until it listens; throws std::runtime_error when it cannot (the
    // test's package: dbus).
    PrivateSystemBus();
    ~PrivateSystemBus();
    PrivateSystemBus(const PrivateSystemBus&) = delete;
    PrivateSystemBus& operator=(const PrivateSystemBus&) = delete;

private:
    ScratchDirectory dir_;
    pid_t daemon_ = -1;
    std::optional<ScopedEnvironment> address_;
};

class LogindMock {
public:
    // Starts a private bus and the mock on it, and waits until the mock answers; throws
    // std::runtime_error when either cannot be started (the test's packages: dbus, python3-dbusmock).
    LogindMock();
    // Stops both.
    ~LogindMock();
    LogindMock(const LogindMock&) = delete;
    LogindMock& operator=(const LogindMock&) = delete;

    // The inhibitors the mock lists now, asked as a user would ask, with dbus-send. Throws when it
    // does not answer.
    std::vector<Inhibitor> inhibitors() const;

    // Asks every 20 ms until `wanted` holds for the list, for at most `seconds`; returns the last
    // list seen. The mock drops an inhibitor when it notices its descriptor closed, a moment later.
    std::vector<Inhibitor> wait_for(const std::function<bool(const std::vector<Inhibitor>&)>& wanted,
                                    double seconds = 10.0) const;

private:
    PrivateSystemBus bus_;
    pid_t mock_ = -1;
};

// No system bus: the address names a socket that does not exist.
class NoSystemBus {
public:
    NoSystemBus();

private:
    ScratchDirectory dir_;
    ScopedEnvironment address_;
};

// The inhibitor Pyrelite takes during a run.
inline const Inhibitor pyrelite_inhibitor{"sleep:idle", "Pyrelite", "benchmark run in progress", "block"};

}  // namespace pyrelite::testing
