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
    // Stamps the pair as found in `step`. A pair not in contact before is added and its record
    // returned for the caller to fill in; nullptr for a pair already in contact.
    Contact* Mark(std::uint64_t ka, std::uint64_t kb, std::uint32_t step);
    // Moves the contacts not stamped with `step` to `ended` (unordered) and forgets them.
    void TakeEnded(std::uint32_t step, std::vector<Contact>& ended);
    int size() const { return _live; }
    void Clear();

private:
    static constexpr std::uint32_t kEmpty = 0xffffffffu;
    // The stamp lives in the table so a step's lookups touch nothing else.
    struct Slot {
        std::uint64_t ka, kb;
        std::uint32_t item = kEmpty;
        std::uint32_t step = 0;
    };

    std::size_t Home(std::uint64_t ka, std::uint64_t kb) const;
    std::size_t Find(std::uint64_t ka, std::uint64_t kb) const;  // table index, or the table size
    void Insert(const Slot& slot);
    void EraseAt(std::size_t index);
    void Grow();

    std::vector<Slot> _table;
    std::vector<Contact> _items;  // records, reused through _freeItems
    std::vector<std::uint32_t> _freeItems;
    int _live = 0;
    int _shift = 64;  // 64 - log2(table size)
};

}  // namespace sa::detail
