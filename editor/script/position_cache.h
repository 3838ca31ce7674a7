// A map from script text positions to what was worked out there (parsed heads, names, compiled
// expressions). The script text does not change while it is loaded, so an entry stays true
// until the script store is loaded again; entries never move once made.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace quillet::script {

template <class T>
class PositionCache {
public:
    T* find(std::uint32_t pos) const {
        if (keys_.empty()) return nullptr;
        const std::uint32_t key = pos + 1;
        for (std::size_t i = slotOf(key);; i = (i + 1) & mask_) {
            if (keys_[i] == key) return values_[i];
            if (keys_[i] == 0) return nullptr;
        }
    }

    // Adds the entry for `pos` (which must not be present) and returns it.
    T& insert(std::uint32_t pos, T value) {
        if ((items_.size() + 1) * 2 > keys_.size()) grow();
        items_.push_back(std::move(value));
        place(pos + 1, &items_.back());
        return items_.back();
    }

    void clear() {
        items_.clear();
        keys_.clear();
        values_.clear();
        mask_ = 0;
    }

    std::size_t size() const { return items_.size(); }

private:
    std::size_t slotOf(std::uint32_t key) const {
        return static_cast<std::size_t>((key * 0x9E3779B1u) >> 7) & mask_;
    }
    void place(std::uint32_t key, T* value) {
        std::size_t i = slotOf(key);
        while (keys_[i] != 0)
            i = (i + 1) & mask_;
        keys_[i] = key;
        values_[i] = value;
    }
    void grow() {
        std::vector<std::uint32_t> oldKeys = std::move(keys_);
        std::vector<T*> oldValues = std::move(values_);
        const std::size_t size = oldKeys.empty() ? 64 : oldKeys.size() * 2;
        keys_.assign(size, 0);
        values_.assign(size, nullptr);
        mask_ = size - 1;
        for (std::size_t i = 0; i < oldKeys.size(); ++i)
            if (oldKeys[i] != 0) place(oldKeys[i], oldValues[i]);
    }

    std::deque<T> items_;
    std::vector<std::uint32_t> keys_; // position + 1; 0 marks a free place
    std::vector<T*> values_;
    std::size_t mask_ = 0;
};

} // namespace quillet::script
