#include "platform/thread_name.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <string>
#include <thread>

namespace pyrelite {
namespace {

std::string name_given_to_a_thread(const std::string& name) {
    std::string seen;
    std::thread([&] {
        name_this_thread(name);
        char buffer[64] = {};
        pthread_getname_np(pthread_self(), buffer, sizeof buffer);
        seen = buffer;
    }).join();
    return seen;
}

// Linux refuses a name of more than 15 bytes outright; the layer keeps its beginning instead.
TEST(ThreadName, LongNamesKeepTheirFirstFifteenBytes) {
    EXPECT_EQ(name_given_to_a_thread("pyrelite-run"), "pyrelite-run");
    EXPECT_EQ(name_given_to_a_thread("pyrelite-w123456789"), "pyrelite-w12345");
}

}  // namespace
}  // namespace pyrelite
