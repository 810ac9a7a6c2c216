#pragma once
// The pairs of trigger volumes in contact, kept across steps. Each step stamps the pairs it finds;
// the ones left unstamped are the contacts that ended. Lookups go through an open-addressing table,
// so a step costs the pairs it finds, never a sort of them all.
#include <cstdint>
#include <vector>

#include "platform/engine_object.h"

namespace sa {
class Component;
}

namespace sa::detail {

// Two volumes in contact: keys are (object slot << 32 | generation), the lower one first.
struct Contact {
    std::uint64_t ka = 0, kb = 0;
    Component* a = nullptr;
    Component* b = nullptr;
    ObjectId ia, ib;
    bool operator<(const Contact& o) const { return ka != o.ka ? ka < o.ka : kb < o.kb; }
};

class ContactSet {
public:
    // Stamps the pair as found in `step`; true when it was not in contact before (now added).
    bool Mark(const Contact& c, std::uint32_t step);
    // Moves the contacts not stamped with `step` to `ended` (unordered) and forgets them.
    void TakeEnded(std::uint32_t step, std::vector<Contact>& ended);
    int size() const { return _live; }
    void Clear();

private:
    static constexpr std::uint32_t kEmpty = 0xffffffffu;
    struct Slot {
        std::uint64_t ka, kb;
        std::uint32_t item = kEmpty;
    };
    struct Item {
        Contact contact;
        std::uint32_t step = 0;
        bool live = false;
    };

    std::size_t Home(std::uint64_t ka, std::uint64_t kb) const;
    std::size_t Find(std::uint64_t ka, std::uint64_t kb) const;  // table index, or the table size
    void Insert(std::uint64_t ka, std::uint64_t kb, std::uint32_t item);
    void EraseAt(std::size_t index);
    void Grow();

    std::vector<Slot> _table;
    std::vector<Item> _items;
    std::vector<std::uint32_t> _freeItems;
    int _live = 0;
};

}  // namespace sa::detail
