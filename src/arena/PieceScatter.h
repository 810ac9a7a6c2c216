#pragma once
// A body turned into food on the master client: one room object per part, laid on the floor where
// the part stood when the body stopped. The pieces go out once this client holds a view id for each
// (asked for ahead, in one request), so a long snake's death leaves exactly one piece per part on
// every client instead of as many as the ids at hand.
#include <cstddef>
#include <string>
#include <vector>

#include "platform/engine.h"

namespace sa {

class PieceScatter {
public:
    struct Piece {
        Vec3 position{0.0f};
        Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    };
    // Longest wait for the service's ids, in real seconds; a scatter still short then spawns what fits.
    static constexpr float kIdWait = 3.0f;

    PieceScatter() = default;
    PieceScatter(std::string templatePath, std::vector<Piece> pieces);
    // A piece of `templatePath` for every part there, at its place on the floor.
    static PieceScatter OfBody(const std::string& templatePath, const std::vector<Ref<Transform>>& parts);

    std::size_t Size() const { return _pieces.size(); }
    bool Empty() const { return _pieces.empty(); }
    // Asks the service for ids enough for every piece (nothing when this client holds them already).
    void Reserve() const;
    // Every piece has an id now.
    bool Covered() const;
    // Spawns every piece an id is there for (the rest stay, for a later call); how many it spawned.
    int Spawn();

private:
    std::string _template;
    std::vector<Piece> _pieces;  // not yet spawned
};

}  // namespace sa
