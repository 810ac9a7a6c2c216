#pragma once
// The chat client's worker: one thread that owns the ENet connection, sends what the client queued
// and queues what arrived. The client's main thread drains that queue in Service(); nothing else is
// shared between the two threads.
#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "net/chat/ChatProtocol.h"
#include "net/wire/Enet.h"
#include "platform/chat.h"

namespace sa::chat {

// What the worker reports to the main thread, in order.
struct TransportUp {};
struct ConnectionEnded {
    ChatDisconnectCause cause;
};
struct WorkerDebug {
    DebugLevel level;
    std::string text;
};
using WorkerReport = std::variant<TransportUp, ChatEvent, ConnectionEnded, WorkerDebug>;

class ChatConnection {
public:
    // Starts the worker: resolve, connect, then send `hello` (the authentication) first of all.
    ChatConnection(std::string host, std::uint16_t port, int connectTimeoutMs, std::vector<char> hello);
    ~ChatConnection();  // ends the connection (by client logic, briefly waiting for it) and joins
    ChatConnection(const ChatConnection&) = delete;
    ChatConnection& operator=(const ChatConnection&) = delete;

    // Queues one packet; held back until Release() when `hold` is set.
    void Post(std::vector<char> packet, bool hold);
    // Lets the held packets go to the worker.
    void Release();
    // Asks the worker to end the connection; ConnectionEnded follows.
    void Close();
    // Moves everything reported since the last call into `out`.
    void Drain(std::deque<WorkerReport>& out);

private:
    void Run();
    void Report(WorkerReport report);
    bool ConnectTransport(ENetHost* host, ENetPeer*& peer);
    void Pump(ENetHost* host, ENetPeer* peer);
    void SendQueued(ENetPeer* peer);
    void CloseTransport(ENetHost* host, ENetPeer* peer, bool reportEnd);

    wire::EnetLibrary _enet;
    std::string _host;
    std::uint16_t _port;
    int _connectTimeoutMs;
    std::vector<char> _hello;

    std::mutex _mutex;
    std::vector<std::vector<char>> _held;
    std::vector<std::vector<char>> _outgoing;
    std::deque<WorkerReport> _reports;
    bool _ended = false;

    std::atomic<bool> _closeRequested{false};
    std::atomic<bool> _quit{false};  // destruction: close without reporting
    std::thread _thread;
};

}  // namespace sa::chat
