#pragma once
// Finds overlapping trigger volumes with a spatial hash and turns overlap changes into enter/exit
// events. One instance for 3D volumes and one for 2D circles.
#include <cstdint>
#include <vector>

#include <glm/mat3x3.hpp>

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
    // Finds the contacts of this step and delivers enter and exit events.
    void Step(float cellSize);
    int contactCount() const { return static_cast<int>(_contacts.size()); }
    void Clear();

private:
    struct Entry {
        Bounds bounds;
        ShapeData shape;
        Component* collider;
        const GameObject* owner;
        std::uint64_t key;  // slot << 32 | generation: orders pairs and tells a reused slot apart
        bool trigger;
    };
    // The broad phase's compact copy of a small volume, sorted by cell: what the pair filter reads.
    struct Hot {
        float minX, minZ, maxX, maxZ, minY, maxY;  // bounds (Z stands for Y in the 2D world)
        int cell[2];
        std::uint32_t entry;
        bool trigger;
    };
    struct Contact {
        std::uint64_t ka, kb;
        Component* a;
        Component* b;
        ObjectId ia, ib;
        bool operator<(const Contact& o) const { return ka != o.ka ? ka < o.ka : kb < o.kb; }
        bool SamePair(const Contact& o) const { return ka == o.ka && kb == o.kb; }
    };

    void Gather(float cellSize);
    void BroadPhase();
    void TryPair(std::uint32_t i, std::uint32_t j);
    void Deliver(const Contact& c, bool enter);

    bool _is2D;
    struct Member {
        Component* collider;
        int* slot;
        ShapeData::Kind kind;
        const Transform* transform;
        const GameObject* owner;
    };
    std::vector<Member> _colliders;
    std::vector<Entry> _entries;
    std::vector<std::uint32_t> _large;
    std::vector<Hot> _hot, _sortedHot;
    std::vector<std::uint32_t> _bucketOf, _bucketStart;
    float _cellSize = 1.0f;
    std::vector<Contact> _contacts, _next, _entered, _exited;
};

}  // namespace sa::detail
