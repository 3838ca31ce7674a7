// make_dictionary: turns a word list (one word a line) into a dictionary file for quillet's
// spell checker. Only words of ASCII letters and apostrophes that start with a letter and fit
// an entry (1-255 bytes) are taken, lowered; the list is sorted byte-wise and each word kept
// once. The file: for each word 0x00, its length and its bytes; then 0x00 0x00.
// Usage: make_dictionary <word list> <dictionary file>
#include "editor/spell/dictionary.h"
#include "editor/spell/words.h"
#include "platform/return_codes.h"
#include "platform/safe_write.h"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

using namespace quillet::spell;

bool usable(const std::string& word) {
    if (word.empty() || word.size() > kLongestWord || !isWordStart(word[0])) return false;
    return std::all_of(word.begin(), word.end(), isWordByte);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: make_dictionary <word list> <dictionary file>\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "make_dictionary: cannot read " << argv[1] << "\n";
        return 1;
    }
    std::vector<std::string> words;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (usable(line)) words.push_back(lowerWord(line));
    }
    std::sort(words.begin(), words.end(), wordBefore);
    words.erase(std::unique(words.begin(), words.end()), words.end());

    std::string image;
    for (const std::string& w : words)
        appendEntry(image, w);
    appendEndMark(image);
    // Written beside the target and renamed, so a cut file never stands in the build tree.
    if (const platform::ReturnCode rc = platform::replaceFile(argv[2], image)) {
        std::cerr << "make_dictionary: cannot write " << argv[2] << ": "
                  << platform::returnCodeText(rc) << "\n";
        return 1;
    }
    std::cout << words.size() << " words\n";
    return 0;
}
