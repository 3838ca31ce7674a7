// The stamps a pass has looked up: open addressing with linear probing over a table of slots.
#include "stamp_table.h"

#include <cstring>

namespace anvil {

namespace {

constexpr std::size_t kBlock = 64 * 1024;

} // namespace

// FNV-1a over the bytes, then mixed so that the low bits used for the slot vary.
std::uint64_t StampTable::hashOf(std::string_view path) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (char c : path) {
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001b3ull;
    }
    h ^= h >> 29;
    h *= 0xbf58476d1ce4e5b9ull;
    return h ^ (h >> 32);
}

std::size_t StampTable::slotOf(std::uint64_t hash, std::string_view path) const {
    std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = slots_[i];
        if (!slot.path) return i;
        if (slot.hash == hash && slot.length == path.size() &&
            std::memcmp(slot.path, path.data(), path.size()) == 0)
            return i;
    }
}

const std::optional<std::uint64_t>* StampTable::find(std::string_view path) const {
    if (count_ == 0) return nullptr;
    const Slot& slot = slots_[slotOf(hashOf(path), path)];
    return slot.path ? &slot.stamp : nullptr;
}

void StampTable::insert(std::string_view path, std::optional<std::uint64_t> stamp) {
    if ((count_ + 1) * 2 > slots_.size()) grow();
    std::uint64_t hash = hashOf(path);
    Slot& slot = slots_[slotOf(hash, path)];
    if (!slot.path) {
        slot.hash = hash;
        slot.path = store(path);
        slot.length = static_cast<std::uint32_t>(path.size());
        ++count_;
    }
    slot.stamp = stamp;
}

void StampTable::clear() {
    if (count_ == 0) return;
    std::fill(slots_.begin(), slots_.end(), Slot{});
    count_ = 0;
    // The first block is kept for the next pass; the others go.
    if (blocks_.size() > 1) blocks_.resize(1);
    blockUsed_ = 0;
    blockSize_ = blocks_.empty() ? 0 : kBlock;
}

const char* StampTable::store(std::string_view path) {
    if (blockUsed_ + path.size() > blockSize_) {
        blockSize_ = std::max(kBlock, path.size());
        blocks_.push_back(std::make_unique<char[]>(blockSize_));
        blockUsed_ = 0;
    }
    char* at = blocks_.back().get() + blockUsed_;
    std::memcpy(at, path.data(), path.size());
    blockUsed_ += path.size();
    // An empty path still needs an address that is not null.
    return path.empty() ? blocks_.back().get() : at;
}

void StampTable::grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
    std::size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
        if (!slot.path) continue;
        std::size_t i = slot.hash & mask;
        while (slots_[i].path)
            i = (i + 1) & mask;
        slots_[i] = slot;
    }
}

} // namespace anvil
