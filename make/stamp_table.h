// The file stamps a pass has looked up, by path: a flat table whose paths are kept in one
// growing store, so a pass of thousands of files allocates almost nothing per file.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace anvil {

class StampTable {
public:
    // The stamp stored for `path`: null when the path was not looked up yet; the stamp inside
    // is empty when there is no such file.
    const std::optional<std::uint64_t>* find(std::string_view path) const;
    void insert(std::string_view path, std::optional<std::uint64_t> stamp);
    void clear();
    std::size_t size() const { return count_; }

private:
    struct Slot {
        std::uint64_t hash = 0;
        const char* path = nullptr; // null: an empty slot
        std::uint32_t length = 0;
        std::optional<std::uint64_t> stamp;
    };
    static std::uint64_t hashOf(std::string_view path);
    std::size_t slotOf(std::uint64_t hash, std::string_view path) const;
    const char* store(std::string_view path);
    void grow();

    std::vector<Slot> slots_; // a power of two, at most half full
    std::size_t count_ = 0;
    // The paths, in blocks that never move.
    std::vector<std::unique_ptr<char[]>> blocks_;
    std::size_t blockUsed_ = 0;
    std::size_t blockSize_ = 0;
};

} // namespace anvil
