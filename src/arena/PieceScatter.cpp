/*
 * Holds the pieces of a body until they can be spawned as room objects. OfBody collects them,
 * Reserve asks for missing view ids, Covered tells when they suffice, and Spawn places what fits.
 */
#include "arena/PieceScatter.h"

#include <algorithm>
#include <utility>

#include "core/Log.h"
#include "platform/network.h"

namespace sa {

PieceScatter::PieceScatter(std::string templatePath, std::vector<Piece> pieces)
    : _template(std::move(templatePath)), _pieces(std::move(pieces)) {}

PieceScatter PieceScatter::OfBody(const std::string& templatePath, const std::vector<Ref<Transform>>& parts) {
    std::vector<Piece> pieces;
    if (templatePath.empty()) return {};
    pieces.reserve(parts.size());
    for (const Ref<Transform>& part : parts) {
        if (!part) continue;
        const Vec3 p = part->position();
        pieces.push_back({Vec3{p.x, 0.0f, p.z}, part->rotation()});
    }
    return {templatePath, std::move(pieces)};
}

void PieceScatter::Reserve() const {
    if (!Covered()) Network::ReserveViewIds(static_cast<std::uint32_t>(_pieces.size()));
}

// An empty scatter is always covered, so Reserve asks for nothing.
bool PieceScatter::Covered() const { return Network::FreeViewIds() >= _pieces.size(); }

int PieceScatter::Spawn() {
    // Any other client spawns nothing and keeps its pieces.
    if (!Network::IsMasterClient()) return 0;
    const std::size_t n = std::min<std::size_t>(_pieces.size(), Network::FreeViewIds());
    int spawned = 0;
    for (std::size_t i = 0; i < n; ++i)
        if (Network::InstantiateRoomObject(_template, _pieces[i].position, _pieces[i].rotation)) ++spawned;
    // With 10 pieces and 6 free ids the first 6 leave the list and 4 wait for a later call.
    _pieces.erase(_pieces.begin(), _pieces.begin() + static_cast<std::ptrdiff_t>(n));
    if (!_pieces.empty()) log::Warning("[MP] {} pieces of a scatter wait for view ids", _pieces.size());
    return spawned;
}

}  // namespace sa
