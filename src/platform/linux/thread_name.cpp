#include "platform/thread_name.h"

#include <pthread.h>

#include <string>

namespace pyrelite {

void name_this_thread(std::string_view name) {
    // Linux keeps at most 15 bytes and refuses a longer name outright, so cut it first.
    const std::string kept(name.substr(0, 15));
    pthread_setname_np(pthread_self(), kept.c_str());
}

}  // namespace pyrelite
