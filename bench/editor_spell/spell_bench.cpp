// Times spell checking a 1 MB English text as whole processes: quillet's engine (the
// quillet_spell_list driver with the shipped english.dic) against hunspell -l -d en_US and
// aspell list, each reading the same file and printing the words it does not know. Goal: no
// slower than either. The text is made from the system word list (fixed seed): sentences of
// words, one in twenty misspelt by a changed, dropped or swapped letter.
//
// Usage: quillet_spell_bench [rounds] (default 5)
#include "bench/support/bench_timing.h"
#include "bench/support/pseudo_random.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using bench::summarise;
using bench::timeProcess;
using bench::Timing;

constexpr std::size_t kTextBytes = 1 << 20;

bool plainWord(const std::string& w) {
    return !w.empty() && std::all_of(w.begin(), w.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '\'';
    }) && w[0] != '\'';
}

std::string misspelt(std::string w, bench::PseudoRandom& next) {
    if (w.size() < 3) return w + "x";
    const std::size_t at = 1 + next() % (w.size() - 2);
    switch (next() % 3) {
    case 0:
        w[at] = static_cast<char>('a' + next() % 26);
        break;
    case 1:
        w.erase(at, 1);
        break;
    default:
        std::swap(w[at], w[at + 1]);
        break;
    }
    return w;
}

// About 1 MB of sentences from the word list, with some words misspelt.
std::string makeText(const std::vector<std::string>& words) {
    bench::PseudoRandom next;
    std::string text;
    std::size_t column = 0;
    while (text.size() < kTextBytes) {
        const std::size_t length = 5 + next() % 12;
        for (std::size_t i = 0; i < length; ++i) {
            std::string w = words[next() % words.size()];
            if (next() % 20 == 0) w = misspelt(w, next);
            if (i == 0 && w[0] >= 'a' && w[0] <= 'z') w[0] = static_cast<char>(w[0] - 32);
            text += w;
            column += w.size() + 1;
            if (i + 1 == length)
                text += ". ";
            else if (next() % 9 == 0)
                text += ", ";
            else
                text += ' ';
            if (column > 70) {
                text += '\n';
                column = 0;
            }
        }
    }
    return text;
}

std::size_t lines(const std::string& s) {
    return static_cast<std::size_t>(std::count(s.begin(), s.end(), '\n'));
}

struct Contender {
    const char* label;
    std::vector<std::string> argv;
    std::vector<double> ms;
    std::size_t unknown = 0;
};

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::ifstream list(WORD_LIST);
    std::vector<std::string> words;
    for (std::string w; std::getline(list, w);)
        if (plainWord(w)) words.push_back(w);
    if (words.empty() || bench::readFile(ENGLISH_DICTIONARY).empty()) {
        std::printf("SKIPPED: no word list (%s) or no english.dic\n", WORD_LIST);
        return 0;
    }
    const std::string folder = bench::privateFolder();
    if (folder.empty()) return 1;
    const std::string textFile = folder + "/sample.txt";
    bench::writeFile(textFile, makeText(words));
    bench::readFile(textFile); // into the page cache

    std::vector<Contender> all = {
        {"quillet (english.dic)", {SPELL_LIST_PROGRAM, ENGLISH_DICTIONARY, textFile}, {}, 0},
        {"hunspell -l -d en_US", {"hunspell", "-l", "-d", "en_US", textFile}, {}, 0},
        {"aspell list (en)", {"/bin/sh", "-c", "exec aspell --lang=en list < '" + textFile + "'"},
         {}, 0},
    };
    const bool available[] = {true, bench::onPath("hunspell"), bench::onPath("aspell")};
    for (int r = 0; r < rounds; ++r) {
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (!available[i]) continue;
            std::string output;
            all[i].ms.push_back(timeProcess(all[i].argv, folder, &output));
            all[i].unknown = lines(output);
        }
    }
    std::printf("spell check of a %zu KB English text (%zu words from the word list, 1 in 20 "
                "misspelt), whole processes, %d rounds in turn\n",
                kTextBytes / 1024, words.size(), rounds);
    const Timing ours = summarise(all[0].ms);
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (!available[i]) {
            std::printf("  %-24s not available\n", all[i].label);
            continue;
        }
        const Timing t = summarise(all[i].ms);
        std::printf("  %-24s best %8.2f ms  median %8.2f ms  unknown words %6zu", all[i].label,
                    t.best, t.median, all[i].unknown);
        if (i > 0)
            std::printf("  quillet/this %.2f (median %.2f)", ours.best / t.best,
                        ours.median / t.median);
        std::printf("\n");
    }
    std::printf("goal: quillet/this at most 1.00 against each\n");
    return 0;
}
