#include "engine/ContactSet.h"

namespace sa::detail {

namespace {
constexpr int kMinTableBits = 6;
}  // namespace

std::size_t ContactSet::Home(std::uint64_t ka, std::uint64_t kb) const {
    // Multiplicative hashing: the top bits of the product mix every bit of both keys.
    const std::uint64_t h = (ka ^ (kb * 0x9e3779b97f4a7c15ull)) * 0xff51afd7ed558ccdull;
    return static_cast<std::size_t>(h >> _shift);
}

std::size_t ContactSet::Find(std::uint64_t ka, std::uint64_t kb) const {
    if (_table.empty()) return 0;
    const std::size_t mask = _table.size() - 1;
    for (std::size_t i = Home(ka, kb);; i = (i + 1) & mask) {
        const Slot& s = _table[i];
        if (s.item == kEmpty) return _table.size();
        if (s.ka == ka && s.kb == kb) return i;
    }
}

void ContactSet::Insert(const Slot& slot) {
    const std::size_t mask = _table.size() - 1;
    std::size_t i = Home(slot.ka, slot.kb);
    while (_table[i].item != kEmpty) i = (i + 1) & mask;
    _table[i] = slot;
}

void ContactSet::Grow() {
    // Half full at most keeps probe runs short.
    if (static_cast<std::size_t>(_live + 1) * 2 <= _table.size()) return;
    const int bits = _table.empty() ? kMinTableBits : 64 - _shift + 1;
    std::vector<Slot> old(std::size_t{1} << bits, Slot{});
    old.swap(_table);
    _shift = 64 - bits;
    for (const Slot& s : old) {
        if (s.item != kEmpty) Insert(s);
    }
}

Contact* ContactSet::Mark(std::uint64_t ka, std::uint64_t kb, std::uint32_t step) {
    const std::size_t at = Find(ka, kb);
    if (at < _table.size()) {
        _table[at].step = step;
        return nullptr;
    }
    Grow();
    std::uint32_t item;
    if (_freeItems.empty()) {
        item = static_cast<std::uint32_t>(_items.size());
        _items.emplace_back();
    } else {
        item = _freeItems.back();
        _freeItems.pop_back();
    }
    Insert({ka, kb, item, step});
    ++_live;
    return &_items[item];
}

void ContactSet::EraseAt(std::size_t index) {
    // Backward-shift deletion: pull later members of the probe run into the hole so every
    // remaining key stays reachable from its home without tombstones.
    const std::size_t mask = _table.size() - 1;
    std::size_t hole = index;
    for (std::size_t j = (hole + 1) & mask; _table[j].item != kEmpty; j = (j + 1) & mask) {
        const std::size_t home = Home(_table[j].ka, _table[j].kb);
        // The member at j may move to the hole unless its home lies cyclically in (hole, j].
        const bool homeBetween = hole <= j ? (home > hole && home <= j) : (home > hole || home <= j);
        if (homeBetween) continue;
        _table[hole] = _table[j];
        hole = j;
    }
    _table[hole].item = kEmpty;
}

void ContactSet::TakeEnded(std::uint32_t step, std::vector<Contact>& ended) {
    // Collect first: erasing shifts members back, under a scan that would then miss them.
    const std::size_t first = ended.size();
    for (const Slot& s : _table) {
        if (s.item != kEmpty && s.step != step) ended.push_back(_items[s.item]);
    }
    for (std::size_t k = first; k < ended.size(); ++k) {
        const std::size_t at = Find(ended[k].ka, ended[k].kb);
        _freeItems.push_back(_table[at].item);
        EraseAt(at);
        --_live;
    }
}

void ContactSet::Clear() {
    _table.clear();
    _items.clear();
    _freeItems.clear();
    _live = 0;
    _shift = 64;
}

}  // namespace sa::detail
