// Every rooms message decoder on arbitrary packets; what decodes must re-encode to the same message.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "net/wire/RoomsMessages.h"

namespace {

// Cuts the input into messages by their type byte and hands each one to Check, which works on the
// same reader, so the loop in the entry point carries on from where the body ended. Check encodes
// what it read, decodes that encoding with a second reader and encodes the result once more. The
// two encodings are compared, not the encoding and the input.
template <typename Msg>
void Check(sa::wire::PacketReader& reader) {
    Msg m;
    // A body that cannot be read ends only this check; the caller's loop looks at the reader's
    // failure state.
    if (!reader.Read(m)) return;
    const auto bytes = sa::wire::Encode(m);
    sa::wire::PacketReader again(bytes.data(), bytes.size());
    uint8_t type = 0;
    Msg n;
    if (!again.Next(type) || type != Msg::kType || !again.Read(n)) std::abort();
    if (sa::wire::Encode(n) != bytes) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace sa::wire;
    PacketReader reader(data, size);
    uint8_t type = 0;
    while (reader.Next(type)) {
        switch (type) {
            case Hello::kType: Check<Hello>(reader); break;
            case Welcome::kType: Check<Welcome>(reader); break;
            case Refused::kType: Check<Refused>(reader); break;
            case ErrorNotice::kType: Check<ErrorNotice>(reader); break;
            case PlayersInRooms::kType: Check<PlayersInRooms>(reader); break;
            case JoinRoom::kType: Check<JoinRoom>(reader); break;
            case JoinedRoom::kType: Check<JoinedRoom>(reader); break;
            case JoinFailed::kType: Check<JoinFailed>(reader); break;
            case LeaveRoom::kType: Check<LeaveRoom>(reader); break;
            case LeftRoom::kType: Check<LeftRoom>(reader); break;
            case PlayerEntered::kType: Check<PlayerEntered>(reader); break;
            case PlayerLeft::kType: Check<PlayerLeft>(reader); break;
            case MasterSwitched::kType: Check<MasterSwitched>(reader); break;
            case Nickname::kType: Check<Nickname>(reader); break;
            case ViewIds::kType: Check<ViewIds>(reader); break;
            case Instantiate::kType: Check<Instantiate>(reader); break;
            case Destroy::kType: Check<Destroy>(reader); break;
            case Rpc::kType: Check<Rpc>(reader); break;
            case State::kType: Check<State>(reader); break;
            // No message type matches, so the body cannot be read; failing the reader makes the
            // check after the switch end the loop.
            default: reader.Fail(); break;
        }
        if (reader.Failed()) break;
    }
    return 0;
}
