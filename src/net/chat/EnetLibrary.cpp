/*
 * Counts the live holders under one mutex, so that the first starts ENet and the last stops it.
 */
#include "net/chat/EnetLibrary.h"

#include <mutex>

#include <enet/enet.h>

#include "core/Log.h"

namespace sa::chat {

namespace {

std::mutex& UsersMutex() {
    static std::mutex mutex;
    return mutex;
}
int& Users() {
    static int users = 0;
    return users;
}

}  // namespace

EnetLibrary::EnetLibrary() {
    const std::lock_guard lock(UsersMutex());
    if (Users() == 0 && enet_initialize() != 0) {
        log::Error("!!! EnetLibrary ERROR !!! ENet could not be initialised");
        return;
    }
    ++Users();
    _ok = true;
}

EnetLibrary::~EnetLibrary() {
    // A holder whose start failed was never counted, so it must not lower the count.
    if (!_ok) return;
    const std::lock_guard lock(UsersMutex());
    if (--Users() == 0) enet_deinitialize();
}

}  // namespace sa::chat
