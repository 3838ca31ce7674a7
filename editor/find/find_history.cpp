// The ring of four find records, kept locally as atoms and flag bits or in the shared block.
#include "editor/find/find_history.h"
#include "editor/core/command_ids.h"

#include <algorithm>
#include <cstring>

namespace quillet {

// Both halves are masked to 0..3, so even a word read from the shared block names slots in range.
FindRing FindRing::fromWord(std::uint32_t word) {
    return {word & 0xFFFF & 3u, (word >> 16) & 3u};
}

// Write equal to oldest counts as full, the zero ring included, so oldest moves on with write.
// From equal values they stay equal: with write 3 and oldest 3, slot 3 is returned and both become
// 0.
std::uint32_t FindRing::store() {
    std::uint32_t slot = write;
    bool full = write == oldest;
    write = (write + 1) % kFindHistorySlots;
    if (full) oldest = (oldest + 1) % kFindHistorySlots;
    return slot;
}

// Reading the ring word, claiming a slot and storing the advanced word all happen under one lock,
// so two adds on this history cannot claim the same slot.
void FindHistory::add(const FindRecord& record) {
    std::lock_guard<std::mutex> guard(mutex_);
    FindRing ring = FindRing::fromWord(loadRingWord());
    writeSlot(static_cast<int>(ring.store()), record);
    storeRingWord(ring.word());
}

FindRecord FindHistory::read(int index) const {
    // An index outside 0..3 gives an empty record without taking the lock.
    if (index < 0 || index >= kFindHistorySlots) return {};
    std::lock_guard<std::mutex> guard(mutex_);
    return readSlot(index);
}

bool FindHistory::contains(const FindRecord& record) const {
    std::lock_guard<std::mutex> guard(mutex_);
    for (int i = 0; i < kFindHistorySlots; ++i) {
        FindRecord slot = readSlot(i);
        // Empty slots are skipped, so an empty record is never reported as contained.
        if (!isEmptyFind(slot) && sameFindRecord(slot, record)) return true;
    }
    return false;
}

FindRing FindHistory::ring() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return FindRing::fromWord(loadRingWord());
}

platform::AtomTable& findAtomTable() {
    // One exact-case table is shared by every local history, so texts that differ only in case are
    // kept as different atoms.
    static platform::AtomTable table(platform::AtomCase::Exact);
    return table;
}

LocalFindHistory::~LocalFindHistory() {
    for (int i = 0; i < kFindHistorySlots; ++i) {
        // A zero atom means the slot holds none, so there is nothing to remove.
        if (findAtoms_[i]) findAtomTable().remove(findAtoms_[i]);
        if (changeAtoms_[i]) findAtomTable().remove(changeAtoms_[i]);
    }
}

FindRecord LocalFindHistory::readSlot(int index) const {
    const platform::AtomTable& atoms = findAtomTable();
    // Slot index picks one bit of each flag byte: slot 2 reads bit 0x04.
    return makeFindRecord(atoms.name(findAtoms_[index]), atoms.name(changeAtoms_[index]),
                          (caseFlags_ >> index) & 1, (backwardsFlags_ >> index) & 1);
}

void LocalFindHistory::writeSlot(int index, const FindRecord& record) {
    platform::AtomTable& atoms = findAtomTable();
    // The slot's old atoms are removed before the new ones are added, so the table keeps no atoms
    // the slot no longer uses.
    if (findAtoms_[index]) atoms.remove(findAtoms_[index]);
    if (changeAtoms_[index]) atoms.remove(changeAtoms_[index]);
    findAtoms_[index] = atoms.add(findTextOf(record));
    changeAtoms_[index] = atoms.add(changeTextOf(record));
    auto bit = static_cast<std::uint8_t>(1u << index);
    caseFlags_ =
        static_cast<std::uint8_t>(record.caseSensitive ? caseFlags_ | bit : caseFlags_ & ~bit);
    backwardsFlags_ = static_cast<std::uint8_t>(record.backwards ? backwardsFlags_ | bit
                                                                 : backwardsFlags_ & ~bit);
}

FindRecord SharedFindHistory::readSlot(int index) const {
    // Without a block, every slot reads as an empty record.
    if (!block_) return {};
    // Another copy may be writing this record: only a checked copy of it is used.
    return sanitizedFindRecord(block_ + kSharedRecordsOffset + index * kFindRecordSize);
}

void SharedFindHistory::writeSlot(int index, const FindRecord& record) {
    if (!block_) return;
    std::memcpy(block_ + kSharedRecordsOffset + index * kFindRecordSize, &record, kFindRecordSize);
}

std::uint32_t SharedFindHistory::loadRingWord() const {
    std::uint32_t word = 0;
    // Without a block the word stays 0, which gives a ring with both slots at 0.
    if (block_) std::memcpy(&word, block_ + kSharedRingOffset, sizeof word);
    return word;
}

void SharedFindHistory::storeRingWord(std::uint32_t word) {
    if (block_) std::memcpy(block_ + kSharedRingOffset, &word, sizeof word);
}

std::string findHistoryItemText(int number, std::string_view findText) {
    std::string digits = std::to_string(number);
    const std::size_t d = digits.size();
    std::string text = digits + ": ";
    // With number 1 (d is 1), a find text longer than 76 bytes is cut by cutText to 74 bytes and
    // followed by "->".
    if (findText.size() > 77 - d) {
        text += cutText(findText, 75 - d);
        text += "->";
    } else {
        text += findText;
    }
    return text;
}

namespace {

// One history's items from the top: the newest (numbered 1) first.
void appendHistoryItems(std::vector<FindHistoryMenuItem>& items, const FindHistory& history,
                        int baseId, int beforeId) {
    FindRing ring = history.ring();
    std::vector<FindHistoryMenuItem> walked;
    // The k-th slot walked from the oldest gets the number 4 - k + 1; each is inserted above
    // the same item, so the last one walked ends on top.
    for (int k = 1; k <= kFindHistorySlots; ++k) {
        // With oldest 2, k from 1 to 4 walks slots 2, 3, 0 and 1, numbered 4, 3, 2 and 1.
        int slot = static_cast<int>((ring.oldest + k - 1) % kFindHistorySlots);
        FindRecord record = history.read(slot);
        // An empty slot is skipped but still uses up its number, so the numbers shown stay tied to
        // age.
        if (isEmptyFind(record)) continue;
        walked.push_back({baseId + slot, beforeId,
                          findHistoryItemText(kFindHistorySlots - k + 1, findTextOf(record))});
    }
    // The walked items are appended in reverse order, so the newest comes first.
    items.insert(items.end(), walked.rbegin(), walked.rend());
}

} // namespace

std::vector<FindHistoryMenuItem> findHistoryMenuItems(const LocalFindHistory& local,
                                                      const SharedFindHistory& shared, bool show) {
    std::vector<FindHistoryMenuItem> items;
    if (!show) return items;
    // Local items come first, placed above the Find item; shared items are placed above the Go to
    // line item.
    appendHistoryItems(items, local, cmd::LocalHistoryFirst, cmd::Find);
    appendHistoryItems(items, shared, cmd::SharedHistoryFirst, cmd::GotoLine);
    return items;
}

} // namespace quillet
