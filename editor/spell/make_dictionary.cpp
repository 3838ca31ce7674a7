// make_dictionary: turns a word list (one word a line) into a dictionary file for quillet's
// spell checker. Only words of ASCII letters and apostrophes that start with a letter and fit
// an entry (1-255 bytes) are taken, lowered; the list is sorted byte-wise and each word kept
// once. The file: for each word 0x00, its length and its bytes; then 0x00 0x00.
// Usage: make_dictionary <word list> <dictionary file>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

bool letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool usable(const std::string& word) {
    if (word.empty() || word.size() > 255 || !letter(word[0])) return false;
    return std::all_of(word.begin(), word.end(), [](char c) { return letter(c) || c == '\''; });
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
        if (!usable(line)) continue;
        for (char& c : line)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
        words.push_back(line);
    }
    std::sort(words.begin(), words.end()); // std::string orders bytes as unsigned values
    words.erase(std::unique(words.begin(), words.end()), words.end());

    std::string image;
    for (const std::string& w : words) {
        image += '\0';
        image += static_cast<char>(w.size());
        image += w;
    }
    image += '\0';
    image += '\0';
    // Written beside the target and renamed, so a cut file never stands in the build tree.
    const std::string target = argv[2];
    const std::string part = target + ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(image.data(), static_cast<std::streamsize>(image.size()));
        if (!out.flush()) {
            std::cerr << "make_dictionary: cannot write " << part << "\n";
            std::remove(part.c_str());
            return 1;
        }
    }
    if (std::rename(part.c_str(), target.c_str()) != 0) {
        std::cerr << "make_dictionary: cannot rename " << part << "\n";
        std::remove(part.c_str());
        return 1;
    }
    std::cout << words.size() << " words\n";
    return 0;
}
