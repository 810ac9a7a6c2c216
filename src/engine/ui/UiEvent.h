#pragma once
// An event widgets raise (a click, a new value): listeners are added and removed by id and run in the
// order they were added. A listener that throws is logged and the others still run.
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>
#include <vector>

#include "core/Log.h"

namespace sa {

template <class... Args>
class UiEvent {
public:
    using Listener = std::function<void(Args...)>;
    using ListenerId = std::uint64_t;

    ListenerId AddListener(Listener listener) {
        _listeners.push_back({++_lastId, std::move(listener)});
        return _lastId;
    }
    void RemoveListener(const ListenerId id) {
        std::erase_if(_listeners, [id](const Entry& e) { return e.id == id; });
    }
    void RemoveAllListeners() { _listeners.clear(); }
    std::size_t ListenerCount() const { return _listeners.size(); }

    void Invoke(Args... args) const {
        // A copy: a listener may add or remove listeners (or destroy the widget) while it runs.
        const auto listeners = _listeners;
        for (const auto& entry : listeners) {
            try {
                entry.listener(args...);
            } catch (const std::exception& e) {
                log::Error("!!! UiEvent ERROR !!! {}", e.what());
            } catch (...) {
                log::Error("!!! UiEvent ERROR !!! unknown exception in a listener");
            }
        }
    }

private:
    struct Entry {
        ListenerId id;
        Listener listener;
    };
    std::vector<Entry> _listeners;
    ListenerId _lastId = 0;
};

}  // namespace sa
