#pragma once
// Finds overlapping trigger volumes and turns overlap changes into enter/exit events. One instance
// for 3D volumes and one for 2D circles. Each volume keeps its world shape in one contiguous array,
// recomputed only when its transform chain or its own fields changed; the pair search sorts the
// volumes by grid cell and walks neighbouring cells with running pointers. A pair is tested only
// when its events would reach someone: one of the two is a trigger and one of the two objects has a
// component that receives this world's trigger events. A pile of food that hears nothing then costs
// one pass, not a test of every piece against every other.
#include <cstdint>
#include <vector>

#include <glm/mat3x3.hpp>

#include "engine/ContactSet.h"
#include "platform/engine_physics.h"

namespace sa::detail {

struct ShapeData {
    enum Kind : std::uint8_t { Sphere, Box, Circle } kind = Sphere;
    Vec3 center{0.0f};
    Vec3 half{0.0f};   // box half extents along its axes
    float radius = 0.0f;
    glm::mat3 axes{1.0f};  // box orientation (columns: its x, y, z in world space)
};

bool Overlaps(const ShapeData& a, const ShapeData& b);

class TriggerWorld {
public:
    explicit TriggerWorld(bool is2D) : _is2D(is2D) {}

    void Add(Component& collider, int& slot);
    void Remove(int& slot);
    // A component receiving this world's events was attached to `owner`: its volumes are heard from
    // the next step on. Contacts they already had go on without a new enter.
    void AddReceiver(const GameObject& owner);
    // Finds the contacts of this step and delivers enter and exit events.
    void Step(float cellSize);
    int contactCount() const { return _contacts.size(); }
    void Clear();

private:
    // A registered volume and what its cached shape was computed from.
    struct Volume {
        Component* collider;
        int* slot;
        const Transform* transform;
        ShapeData::Kind kind;
        bool cached = false;  // the shape and box are valid for the inputs below
        bool trigger = false;
        bool receiver = false;  // its object has (or had) a component receiving this world's events
        std::uint32_t receiverFrom = 0;  // the first step that heard it
        std::uint32_t lastStep = 0;      // the last step it took part in
        std::uint64_t stamp = 0;  // highest transform stamp up the chain when cached
        Vec3 inA{0.0f}, inB{0.0f};
        float inR = 0.0f;
    };
    // What the pair test needs of a volume besides its shape, packed small for random access.
    struct Ident {
        std::uint64_t key;  // object slot << 32 | generation: orders pairs, tells a reused slot apart
        const GameObject* owner;
        bool round;  // a sphere or a circle: the exact test reads only its ball
    };
    struct Ball {
        Vec3 center;
        float radius;
    };
    // World box on the grid plane (x, z; y for the 2D world) and across it (y; 0 in the 2D world).
    struct Box {
        float minX, maxX, minZ, maxZ, minY, maxY;
        bool Meets(const Box& o) const {
            return (minX <= o.maxX) & (o.minX <= maxX) & (minZ <= o.maxZ) & (o.minZ <= maxZ) & (minY <= o.maxY) &
                   (o.minY <= maxY);
        }
        float width() const { return maxX - minX > maxZ - minZ ? maxX - minX : maxZ - minZ; }
    };
    // The pair filter's compact copy of a small volume, in cell order.
    struct Hot {
        Box box;
        std::uint32_t volume;
        std::uint16_t trigger;   // 0 or 1
        std::uint16_t receiver;  // 0 or 1
        // Whether a contact of the two would be reported at all (branch-free).
        bool Reports(const Hot& o) const { return ((trigger | o.trigger) & (receiver | o.receiver)) != 0; }
    };
    struct Keyed {
        std::uint64_t key;
        std::uint32_t volume;
    };
    // The sorted volumes whose cell keys lie in [lo, hi]: read off the dense grid, or in a sparse one
    // walked forward (queries come in rising key order).
    struct Range {
        std::size_t begin = 0, end = 0;
    };

    void Refresh(float cellSize);
    void Reshape(std::uint32_t i, const Vec3& a, const Vec3& b, float r);
    void SortByCell();
    void Seek(Range& r, std::uint64_t lo, std::uint64_t hi) const;
    void SearchHalfNeighbourhoods();
    template <bool kByReceivers>
    void SearchAround();
    void SearchLarge();
    bool Touching(std::uint32_t i, std::uint32_t j) const;
    Contact* Record(std::uint32_t i, std::uint32_t j, std::uint32_t step);
    void TryPair(std::uint32_t i, std::uint32_t j);
    bool TookPartLastStep(std::uint32_t i) const { return _step > 0 && _volumes[i].lastStep == _step; }
    void KeepUnheardContacts(std::uint32_t i);
    void Deliver(const Contact& c, bool enter);

    bool _is2D;
    std::vector<Volume> _volumes;
    std::vector<Ident> _ids;             // parallel to _volumes
    std::vector<ShapeData> _shapes;      // parallel to _volumes: world shape for the exact test
    std::vector<Ball> _balls;            // parallel to _volumes: centre and radius of round ones
    std::vector<Hot> _hotOf;             // parallel to _volumes: world box and flags for the broad phase
    std::vector<std::uint32_t> _active;  // volumes taking part in this step
    std::vector<std::uint32_t> _large;   // volumes wider than a cell: tested against everyone
    std::vector<std::uint8_t> _isLarge;  // per volume, this step
    std::vector<Keyed> _keyed, _keyedSpare;
    std::vector<std::uint64_t> _keys;  // sorted cell keys, parallel to _hot
    std::vector<Hot> _hot;
    std::vector<std::uint32_t> _triggersAt;   // places in _hot of the triggers
    std::vector<std::uint32_t> _receiversAt;  // places in _hot of the heard volumes
    std::vector<std::uint32_t> _cellStart;   // dense grid: first sorted volume of each cell key
    bool _dense = false;
    std::vector<std::uint32_t> _candidates;
    std::uint64_t _columnStride = 0;  // key distance between a cell and the one at x + 1
    float _cellSize = 1.0f;
    std::uint32_t _step = 0;
    ContactSet _contacts;
    std::vector<Contact> _entered, _exited;
};

}  // namespace sa::detail
