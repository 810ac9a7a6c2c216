#include "engine/ContactSet.h"

namespace sa::detail {

namespace {
constexpr std::size_t kMinTable = 64;

std::uint64_t Mix(std::uint64_t h) {
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ull;
    return h ^ (h >> 33);
}
}  // namespace

std::size_t ContactSet::Home(std::uint64_t ka, std::uint64_t kb) const {
    return static_cast<std::size_t>(Mix(ka * 0x9e3779b97f4a7c15ull ^ Mix(kb))) & (_table.size() - 1);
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

void ContactSet::Insert(std::uint64_t ka, std::uint64_t kb, std::uint32_t item) {
    const std::size_t mask = _table.size() - 1;
    std::size_t i = Home(ka, kb);
    while (_table[i].item != kEmpty) i = (i + 1) & mask;
    _table[i] = {ka, kb, item};
}

void ContactSet::Grow() {
    // Half full at most keeps probe runs short.
    if (static_cast<std::size_t>(_live + 1) * 2 <= _table.size()) return;
    const std::size_t size = _table.empty() ? kMinTable : _table.size() * 2;
    _table.assign(size, Slot{});
    for (std::uint32_t i = 0; i < _items.size(); ++i) {
        if (_items[i].live) Insert(_items[i].contact.ka, _items[i].contact.kb, i);
    }
}

bool ContactSet::Mark(const Contact& c, std::uint32_t step) {
    const std::size_t at = Find(c.ka, c.kb);
    if (at < _table.size()) {
        _items[_table[at].item].step = step;
        return false;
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
    _items[item] = {c, step, true};
    Insert(c.ka, c.kb, item);
    ++_live;
    return true;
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
    for (std::uint32_t i = 0; i < _items.size(); ++i) {
        Item& it = _items[i];
        if (!it.live || it.step == step) continue;
        ended.push_back(it.contact);
        EraseAt(Find(it.contact.ka, it.contact.kb));
        it.live = false;
        _freeItems.push_back(i);
        --_live;
    }
}

void ContactSet::Clear() {
    _table.clear();
    _items.clear();
    _freeItems.clear();
    _live = 0;
}

}  // namespace sa::detail
