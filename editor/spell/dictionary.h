// The spelling dictionary: a sorted list of lower-case words, held as one image that is the file
// byte for byte, with an index of its entries so a word is found by binary search.
//
// Image: each entry is 0x00, the word's length L (1-255) and the L bytes of the word; the list
// ends with 0x00 0x00. Entries stand in strictly ascending order, compared byte by byte as
// unsigned values, a prefix before the longer word. The image lives at the start of a reserved
// region whose pages are committed as it grows. An image read from a file is checked whole
// before it is used, so a damaged or hostile file is refused and never read out of bounds.
//
// One thread at a time uses a dictionary: the window's, or the spell checker's walk while the
// window waits for it.
#pragma once

#include "platform/region.h"
#include "platform/return_codes.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::spell {

inline constexpr std::size_t kLongestWord = 255;
// The load result of an image that is not a dictionary (entry marks, lengths, order, end mark).
inline constexpr platform::ReturnCode kFormatError = 13; // the system's "invalid data"

// Lowers the ASCII letters of `word` (other bytes stay as they are).
std::string lowerWord(std::string_view word);
// Byte-wise unsigned order, a prefix before the longer word: the dictionary's order.
inline bool wordBefore(std::string_view a, std::string_view b) {
    return a.compare(b) < 0; // char_traits<char> compares as unsigned char
}
// Whether `image` is a whole, well-formed dictionary image.
bool validImage(std::string_view image);
// Building an image: one entry (its mark, its length and the word of 1 to 255 bytes), and the
// end mark after the last.
void appendEntry(std::string& image, std::string_view word);
void appendEndMark(std::string& image);

class Dictionary {
public:
    // The image lives in `region` (which the dictionary commits and decommits).
    explicit Dictionary(platform::Region& region) : region_(region) {}
    Dictionary(const Dictionary&) = delete;
    Dictionary& operator=(const Dictionary&) = delete;

    // loadDictionary: reads the whole file (opened for reading, no sharing restrictions) and
    // takes it when it is a well-formed image. 0, the system's code for the file (8 when it does
    // not fit the region), or kFormatError. On failure the dictionary is left empty (no image).
    platform::ReturnCode load(const std::string& path);
    // Takes `image` when it is well-formed (kFormatError otherwise, 8 when it does not fit).
    platform::ReturnCode loadImage(std::string_view image);
    // A new dictionary holding `word` (lowered): 0x00, L, word, 0x00, 0x00. 87 for an empty word
    // or one longer than 255 bytes, 8 when memory is refused.
    platform::ReturnCode create(std::string_view word);
    // saveDictionary: replaces the file with the image (created when missing); the previous file
    // stays whole when the write fails. With `locked` nothing is written and 0 is returned.
    platform::ReturnCode save(const std::string& path, bool locked) const;
    // No image (after a failed load): every lookup fails.
    void clear();

    // Whether the word (its letters lowered for the comparison) is in the list. Leaves the
    // insertion point at the first entry greater than the word (or at the end).
    bool lookup(std::string_view word);
    // Inserts the lowered word in its place: false when it is there already, is empty or longer
    // than 255 bytes, or memory is refused (then memoryRefused() tells).
    bool add(std::string_view word);
    // Removes the word: false when it is not there.
    bool remove(std::string_view word);
    // Merges lowered, sorted, distinct words into the list in one pass (the words of a whole
    // text); words already there are skipped. 0, 87 for a word out of order or of a bad length,
    // or 8 when the grown image does not fit (the list is then unchanged). `added` counts the
    // new entries.
    platform::ReturnCode addSorted(const std::vector<std::string>& words,
                                   std::size_t* added = nullptr);

    bool loaded() const { return used_ != 0; }
    bool memoryRefused() const { return memoryRefused_; }
    std::size_t wordCount() const { return entries_.size(); }
    std::string_view word(std::size_t index) const;
    // The entry index the last lookup stopped at (wordCount() at the end mark).
    std::size_t insertionPoint() const { return insertion_; }
    // The image as the file holds it.
    std::string_view image() const { return {region_.base(), used_}; }
    std::uint32_t committed() const { return committed_; }

private:
    bool reserveFor(std::size_t bytes);
    void takeIndex();
    std::size_t find(std::string_view lowered, bool& found) const;

    platform::Region& region_;
    std::size_t used_ = 0;
    std::uint32_t committed_ = 0;
    // The offset of each entry's 0x00 mark, in order: kept true on every change.
    std::vector<std::uint32_t> entries_;
    std::size_t insertion_ = 0;
    bool memoryRefused_ = false;
};

} // namespace quillet::spell
