// Fuzz target: the spelling dictionary read from a file nobody checked. The input's first part
// (up to a 0xFF 0xFE 0xFD marker, or all of it) is offered as a dictionary image; the rest
// names words to add, remove and look up. An image is taken exactly when it is well formed and is
// then held byte for byte; every change keeps it well formed; an added word is found, a removed
// one is not; suggestions and the whole list stay inside the list.
#include "editor/spell/dictionary.h"
#include "editor/spell/words.h"

#include "fuzz_support.h"

#include <stdexcept>

namespace {

constexpr std::size_t kRegionSize = 1 << 20;
constexpr std::string_view kMarker = "\xFF\xFE\xFD";
constexpr int kMostSteps = 200;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quillet::spell;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t cut = input.find(kMarker);
    const std::string_view image = input.substr(0, cut);
    std::string_view rest = cut == std::string_view::npos ? std::string_view{}
                                                          : input.substr(cut + kMarker.size());

    platform::Region region;
    if (region.reserve(kRegionSize) != platform::rc::NoError)
        throw std::runtime_error("cannot reserve the dictionary's region");
    Dictionary dict(region);
    const platform::ReturnCode code = dict.loadImage(image);
    const bool valid = validImage(image);
    fuzzing::require((code == platform::rc::NoError) == (valid && image.size() <= kRegionSize),
                     "an image is taken exactly when it is well formed", fuzzing::shown(image));
    if (code == platform::rc::NoError)
        fuzzing::require(dict.image() == image, "a taken image is held byte for byte");
    else if (dict.create("seed") != platform::rc::NoError)
        return 0;

    // The rest: an operation byte, a length byte and that many bytes of word, again and again.
    for (int step = 0; step < kMostSteps && rest.size() >= 2; ++step) {
        const unsigned op = static_cast<unsigned char>(rest[0]) % 4;
        const std::size_t length = std::min<std::size_t>(static_cast<unsigned char>(rest[1]) * 2,
                                                         rest.size() - 2);
        const std::string_view word = rest.substr(2, length);
        rest.remove_prefix(2 + length);
        switch (op) {
        case 0:
            dict.add(word);
            if (!word.empty() && word.size() <= kLongestWord && !dict.memoryRefused())
                fuzzing::require(dict.lookup(word), "an added word is found",
                                 fuzzing::shown(word));
            break;
        case 1:
            dict.remove(word);
            fuzzing::require(!dict.lookup(word), "a removed word is not found",
                             fuzzing::shown(word));
            break;
        case 2:
            dict.lookup(word);
            fuzzing::require(dict.insertionPoint() <= dict.wordCount(),
                             "the insertion point stays in the list");
            break;
        default: {
            if (!word.empty()) {
                for (int threshold : {50, 70, 95}) {
                    const WordList list = suggestions(dict, word, threshold);
                    for (const std::uint32_t entry : list.entries)
                        fuzzing::require(entry < dict.wordCount(), "a suggestion is in the list");
                    fuzzing::require(list.selected < static_cast<int>(list.entries.size()),
                                     "the selected suggestion is one of them");
                }
            }
            std::size_t next = word.size() % (dict.wordCount() + 1);
            const WholeListPage page = wholeListPage(dict, &next, word);
            for (const std::uint32_t entry : page.list.entries)
                fuzzing::require(entry < dict.wordCount(), "the whole list stays in the list");
            fuzzing::require(next <= dict.wordCount(), "the whole list continues inside it");
            break;
        }
        }
        fuzzing::require(validImage(dict.image()), "every change keeps the image well formed",
                         fuzzing::shown(word));
    }
    return 0;
}
