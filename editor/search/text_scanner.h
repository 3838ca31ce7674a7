// Looking for a text in a file as the file search reads it: in text mode, where a CR LF pair
// arrives as a single LF, exactly or with both sides in upper case.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::search {

// A search text prepared once and used on many files (by several threads at once: it holds no
// state of a scan).
class TextScanner {
public:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);
    // The bytes read at a time.
    static constexpr std::size_t kBlockSize = 128 * 1024;

    // Without case sensitivity the letters a-z and A-Z are compared in upper case; every other
    // byte as it is.
    TextScanner(std::string_view text, bool caseSensitive);

    bool empty() const { return text_.empty(); }

    // The first place in bytes[0, size) where the text starts, or npos.
    std::size_t find(const char* bytes, std::size_t size) const;

    // Whether the file open on `fd` holds the text, read from its current place to its end
    // (`sizeHint`, the size fstat gave, lets a short file be taken in one read). Line ends are
    // read in text mode. A read error or a set `stop` answer false. `buffer` is the caller's
    // scratch space, kept between calls so that a thread reuses it.
    bool fileContains(int fd, std::size_t sizeHint, const std::atomic<bool>& stop,
                      std::vector<char>& buffer) const;

    // The same over bytes in memory, as one file read in blocks of `blockSize` (tests step the
    // block boundary over every place with it).
    bool bytesContain(std::string_view bytes, std::size_t blockSize = kBlockSize) const;

private:
    template <class Read>
    bool scanBlocks(Read&& read, std::size_t blockSize, const std::atomic<bool>* stop,
                    std::vector<char>& buffer) const;

    std::string text_; // in upper case when not case sensitive
    bool caseSensitive_;
    // The text holds a CR or an LF: the file's line ends must be turned into LF before the
    // search. Without them a match never touches a line end, so the raw bytes are searched.
    bool lineEndsMatter_;
    // The two places of the text tested first, 16 candidate places at a time.
    std::size_t anchorOne_ = 0, anchorTwo_ = 0;
};

} // namespace quillet::search
