#include "platform/keep_awake.h"

#if PYRELITE_HAVE_SD_BUS
#include <fcntl.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>
#endif

namespace pyrelite {

#if PYRELITE_HAVE_SD_BUS

namespace {

// A bus that does not answer must not hold up the start of a run (in the window, the interface
// thread waits for this call).
constexpr std::uint64_t answer_timeout_microseconds = 3'000'000;

std::string errno_text(int negative_errno) {
    return std::error_code(-negative_errno, std::generic_category()).message();
}

// Why logind gave no inhibitor, for the user.
std::string refusal_text(const sd_bus_error& error, int r) {
    if (sd_bus_error_has_names(&error, SD_BUS_ERROR_SERVICE_UNKNOWN, SD_BUS_ERROR_NAME_HAS_NO_OWNER)) {
        return "logind is not running on the system bus";
    }
    if (r == -ETIMEDOUT || sd_bus_error_has_name(&error, SD_BUS_ERROR_NO_REPLY)) {
        return "logind did not answer within " + std::to_string(answer_timeout_microseconds / 1'000'000) + " s";
    }
    std::string text = "logind refused the request";
    if (error.message && *error.message) {
        text += std::string(" (") + error.message + ")";
    } else {
        text += " (" + errno_text(r) + ")";
    }
    return text;
}

}  // namespace

KeepAwake::KeepAwake() {
    sd_bus* bus = nullptr;
    int r = sd_bus_open_system(&bus);
    if (r < 0) {
        failure_ = "the system bus is not reachable (" + errno_text(r) + ")";
        return;
    }
    sd_bus_message* call = nullptr;
    sd_bus_message* reply = nullptr;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    r = sd_bus_message_new_method_call(bus, &call, "org.freedesktop.login1", "/org/freedesktop/login1",
                                       "org.freedesktop.login1.Manager", "Inhibit");
    if (r >= 0) r = sd_bus_message_append(call, "ssss", "sleep:idle", "Pyrelite", "benchmark run in progress", "block");
    // A system without logind running has no suspend policy of its own to hold off; starting it for
    // this request could take long, so it is not asked for.
    if (r >= 0) r = sd_bus_message_set_auto_start(call, 0);
    if (r >= 0) {
        r = sd_bus_call(bus, call, answer_timeout_microseconds, &error, &reply);
        if (r < 0) failure_ = refusal_text(error, r);
    } else {
        failure_ = "the request to logind could not be built (" + errno_text(r) + ")";
    }
    int inhibitor = -1;
    if (r >= 0) {
        r = sd_bus_message_read(reply, "h", &inhibitor);
        if (r < 0) failure_ = "logind's answer held no inhibitor (" + errno_text(r) + ")";
    }
    if (r >= 0) {
        // The reply owns its descriptor. Ours must not leak into child processes: a copy there would
        // keep the inhibitor alive after this process ends.
        token_ = fcntl(inhibitor, F_DUPFD_CLOEXEC, 3);
        if (token_ < 0) failure_ = "the inhibitor could not be kept (" + errno_text(-errno) + ")";
    }
    sd_bus_error_free(&error);
    sd_bus_message_unref(reply);
    sd_bus_message_unref(call);
    // The inhibitor lives as long as its descriptor, not as long as the connection.
    sd_bus_flush_close_unref(bus);
}

KeepAwake::~KeepAwake() {
    if (token_ >= 0) close(token_);
}

#else  // a build without libsystemd: the statically linked runner

KeepAwake::KeepAwake() : failure_("this build has no D-Bus client (it is linked statically)") {}

KeepAwake::~KeepAwake() = default;

#endif

}  // namespace pyrelite
