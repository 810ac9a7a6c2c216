#pragma once
// The match's rooms facade carried by the network layer (NetworkView, RPCs, state streams, room
// notices over the rooms service: embedded in this process, or a shared server).
#include <memory>

#include "arena/MatchNet.h"

namespace sa {

class NetworkMatchNet final : public MatchNetBackend {
public:
    NetworkMatchNet();
    ~NetworkMatchNet() override;

    bool IsConnected() const override;
    bool InRoom() const override;
    bool IsMasterClient() const override;
    MatchPlayer LocalPlayer() const override;
    std::optional<MatchPlayer> PlayerByActor(std::int32_t actor) const override;
    std::vector<MatchPlayer> PlayerList() const override;
    std::string RoomName() const override;
    std::int32_t PlayerNumber(std::int32_t actor) const override;
    int CountOfPlayersInRooms() const override;
    void Connect(const std::string& gameVersion) override;
    void JoinRandomRoom() override;
    void CreateRoom(std::uint8_t maxPlayers, std::int32_t playerTtl) override;
    void SetNickName(const std::string& nickname) override;
    void LeaveRoom() override;
    void Disconnect() override;
    Ref<GameObject> Instantiate(std::string_view path, const Vec3& position, const Quat& rotation, bool roomObject) override;
    void Destroy(NetView& view) override;
    void Rpc(NetView& view, std::string_view method, NetTarget target, NetArgs args) override;
    bool IsMine(const NetView& view) const override;
    MatchPlayer Owner(const NetView& view) const override;

    // Adds the network layer's view and the bridge to a template object that carries a NetView;
    // `streamed` values of its behaviours go in its state stream (observed first).
    static void Prepare(GameObject& object, int streamed = 0);
    // Also replicates this object's pose from its owner.
    static void ReplicatePose(GameObject& root, GameObject& posed);

private:
    struct Notices;
    std::unique_ptr<Notices> _notices;
};

}  // namespace sa
