// The two histories of recent searches: the local one of this editor copy and the one that all
// copies share through the shared block, each a ring of the last four find records.
#pragma once

#include "editor/find/find_record.h"

#include "platform/atoms.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace quillet {

inline constexpr int kFindHistorySlots = 4;

// Where the shared history sits in the editor copies' 4096-byte shared block.
inline constexpr std::size_t kSharedRingOffset = 32;  // the ring word
inline constexpr std::size_t kSharedStateOffset = 36; // a second state word, kept as found
inline constexpr std::size_t kSharedRecordsOffset = 40;
inline constexpr std::size_t kSharedHistoryEnd =
    kSharedRecordsOffset + kFindHistorySlots * kFindRecordSize; // 2120

// A history's ring word: the oldest index in the low 16 bits, the write index in the high 16.
struct FindRing {
    std::uint32_t oldest = 0;
    std::uint32_t write = 0;

    // Indexes outside 0-3 (another copy may have written anything) are masked into range.
    static FindRing fromWord(std::uint32_t word);
    std::uint32_t word() const { return oldest | write << 16; }
    // The slot the next record goes to; advances the write index, and the oldest index with it
    // once the ring is full (after the first store the two stay equal).
    std::uint32_t store();
};

class FindHistory {
public:
    virtual ~FindHistory() = default;

    void add(const FindRecord& record);
    // Slot `index` (0-3) as a zero-filled record; an empty slot has an empty find text.
    FindRecord read(int index) const;
    // True when a slot with a non-empty find text equals `record` over all 520 bytes.
    bool contains(const FindRecord& record) const;
    FindRing ring() const;

protected:
    virtual FindRecord readSlot(int index) const = 0;
    virtual void writeSlot(int index, const FindRecord& record) = 0;
    virtual std::uint32_t loadRingWord() const = 0;
    virtual void storeRingWord(std::uint32_t word) = 0;

private:
    // Serialises this copy's threads; other copies write the shared history without a lock.
    mutable std::mutex mutex_;
};

// This copy's history: texts as atoms, the flags as bits, the ring word in process memory.
class LocalFindHistory : public FindHistory {
public:
    LocalFindHistory() = default;
    ~LocalFindHistory() override;
    LocalFindHistory(const LocalFindHistory&) = delete;
    LocalFindHistory& operator=(const LocalFindHistory&) = delete;

protected:
    FindRecord readSlot(int index) const override;
    void writeSlot(int index, const FindRecord& record) override;
    std::uint32_t loadRingWord() const override { return ring_; }
    void storeRingWord(std::uint32_t word) override { ring_ = word; }

private:
    std::array<platform::Atom, kFindHistorySlots> findAtoms_{};
    std::array<platform::Atom, kFindHistorySlots> changeAtoms_{};
    std::uint8_t caseFlags_ = 0;      // bit i: slot i is case-sensitive
    std::uint8_t backwardsFlags_ = 0; // bit i: slot i searches backwards
    std::uint32_t ring_ = 0;
};

// The history in the shared block. Without a block it is empty and keeps nothing.
class SharedFindHistory : public FindHistory {
public:
    // `block`: the shared block's first byte (4096 bytes), or nullptr.
    void attach(char* block) { block_ = block; }
    bool attached() const { return block_ != nullptr; }

protected:
    FindRecord readSlot(int index) const override;
    void writeSlot(int index, const FindRecord& record) override;
    std::uint32_t loadRingWord() const override;
    void storeRingWord(std::uint32_t word) override;

private:
    char* block_ = nullptr;
};

// The atom table of the local history: texts kept exactly as typed, since a search that is
// case-sensitive must come back spelt as it was stored.
platform::AtomTable& findAtomTable();

inline void addLocalHistory(LocalFindHistory& history, const FindRecord& record) {
    history.add(record);
}
inline FindRecord readLocalHistory(const LocalFindHistory& history, int index) {
    return history.read(index);
}
inline bool inLocalHistory(const LocalFindHistory& history, const FindRecord& record) {
    return history.contains(record);
}
inline void addSharedHistory(SharedFindHistory& history, const FindRecord& record) {
    history.add(record);
}
inline FindRecord readSharedHistory(const SharedFindHistory& history, int index) {
    return history.read(index);
}
inline bool inSharedHistory(const SharedFindHistory& history, const FindRecord& record) {
    return history.contains(record);
}

struct FindHistoryMenuItem {
    int id = 0;       // base + slot index
    int beforeId = 0; // the item it stands above: 2107 (local) or 2108 (shared)
    std::string text; // "1: " and the find text
};

// The items the Edit menu shows for both histories, each history's items from the top (the
// newest numbered 1): every slot with a find text. The window first removes 2120-2123 and
// 2130-2133, then inserts these; with `show` false there are none.
std::vector<FindHistoryMenuItem> findHistoryMenuItems(const LocalFindHistory& local,
                                                      const SharedFindHistory& shared, bool show);
// A menu item's text: the number, ": " and the find text, cut with "->" when long.
std::string findHistoryItemText(int number, std::string_view findText);

} // namespace quillet
