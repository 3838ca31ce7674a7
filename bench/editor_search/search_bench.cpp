// The file search against grep -rlF on a warm tree of 10,000 generated source files (about
// 4 KB each, in three levels of folders, 25 of them holding the text). Each side runs as a whole
// process: this program searches when started with "--search" (the search engine with its
// helper threads, every found name printed), grep as itself. Both must list the same files.
//
//   quillet_search_bench [runs]
#include "bench/support/bench_timing.h"
#include "bench/support/pseudo_random.h"
#include "editor/search/file_search.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace quillet::search;

// Prints each name the search reports on its own line of standard output, so the output can be
// compared with grep -l line by line; status and end reports are dropped.
class PrintingReport : public SearchReport {
public:
    void status(const std::string&) override {}
    bool found(const std::string& path) override {
        std::fwrite(path.data(), 1, path.size(), stdout);
        std::fputc('\n', stdout);
        return true;
    }
    // Goes to standard error, so it never joins the list compared with grep's.
    void invalidFileNames() override { std::fputs("invalid\n", stderr); }
    void ended() override {}
};

// Runs when this program is started with --search; exits 0 only if the search ends as Completed
// and 2 otherwise, so a stopped or failed search is not taken for a full list.
int searchMode(const std::string& folder, const std::string& text, bool caseSensitive) {
    PrintingReport report;
    std::atomic<bool> stop{false};
    SearchRequest request{folder + "/*.*", text, folder, {caseSensitive, true, true}};
    return runSearch(request, report, stop) == SearchEnd::Completed ? 0 : 2;
}

constexpr const char* kWords[] = {"int",    "return", "static", "const",  "struct", "buffer",
                                  "length", "if",     "else",   "for",    "while",  "count",
                                  "value",  "index",  "node",   "list",   "char",   "void"};
constexpr const char* kText = "frobnicate_widget";

// Builds text of at least 4000 bytes from lines of eight words ending in ";\r\n". The searched
// text is appended after any line that leaves the size between 2000 and 2100, so it lands
// mid-file, away from both ends.
std::string sourceFile(bench::PseudoRandom& random, bool withText, bool upper) {
    std::string out = "#include <stdio.h>\n\n";
    while (out.size() < 4000) {
        out += "    ";
        for (int w = 0; w < 8; ++w) {
            out += kWords[random() % (sizeof kWords / sizeof *kWords)];
            out += w == 7 ? ";\r\n" : " ";
        }
        if (withText && out.size() > 2000 && out.size() < 2100)
            out += upper ? "    FROBNICATE_WIDGET(x);\n" : "    frobnicate_widget(x);\n";
    }
    return out;
}

void makeTree(const std::string& root) {
    bench::PseudoRandom random;
    ::mkdir(root.c_str(), 0755);
    int n = 0;
    for (int a = 0; a < 10; ++a) {
        std::string da = root + "/mod" + std::to_string(a);
        ::mkdir(da.c_str(), 0755);
        for (int b = 0; b < 10; ++b) {
            std::string db = da + "/part" + std::to_string(b);
            ::mkdir(db.c_str(), 0755);
            for (int f = 0; f < 100; ++f, ++n) {
                // Of n = 0 to 9999, the files at 7, 407, …, 9607 hold the text: 25 files. Those at
                // 407 + 800k (407, 1207, …, 9207) get it in upper case: 12 files. A case-sensitive
                // search should find 13 and a case-folding one 25.
                bool withText = n % 400 == 7;
                // Files whose f is a multiple of 5 get ".h", so each folder holds 20 headers and
                // 80 ".c" files.
                bench::writeFile(db + "/file" + std::to_string(f) + (f % 5 ? ".c" : ".h"),
                                 sourceFile(random, withText, n % 800 == 407));
            }
        }
    }
}

// Drops blank lines and sorts, so two programs that print the same names in different orders still
// compare equal.
std::vector<std::string> sortedLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
}

struct Side {
    bench::Timing timing;
    std::vector<std::string> found;
};

Side run(const std::vector<std::string>& argv, const std::string& folder, int runs) {
    std::vector<double> ms;
    std::string output;
    for (int i = 0; i < runs; ++i)
        ms.push_back(bench::timeProcess(argv, folder, &output));
    return {bench::summarise(ms), sortedLines(output)};
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "--search") == 0)
        return searchMode(argv[2], argv[3], std::strcmp(argv[4], "exact") == 0);
    // A non-numeric or non-positive count gives atoi 0 or less, which is raised to 1.
    int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    if (!bench::onPath("grep")) {
        std::cerr << "grep is not installed\n";
        return 1;
    }
    const std::string folder = bench::privateFolder();
    if (folder.empty()) return 1;
    const std::string root = folder + "/tree";
    makeTree(root);
    char self[4096] = {};
    // readlink does not end the string with a null. The zeroed buffer and the size - 1 limit leave
    // a null in place. The path lets this program run itself in --search mode.
    if (::readlink("/proc/self/exe", self, sizeof self - 1) <= 0) return 1;

    std::printf("file search: 10,000 files of about 4 KB in 100 folders, %d runs each "
                "(median, best), warm page cache\n",
                runs);
    bool same = true;
    for (bool exact : {true, false}) {
        // Five arguments, matching the argc == 5 check in main, so the child takes the search
        // branch.
        std::vector<std::string> ours = {self, "--search", root, kText, exact ? "exact" : "fold"};
        std::vector<std::string> grep = {"grep", exact ? "-rlF" : "-rliF", kText, root};
        // These single runs are thrown away; they only bring the tree into the page cache before
        // timing.
        run(ours, folder, 1); // warms the page cache
        run(grep, folder, 1);
        Side a = run(ours, folder, runs);
        Side b = run(grep, folder, runs);
        // Any difference in either mode makes the exit code 1.
        same = same && a.found == b.found;
        std::printf("%-22s quillet %7.1f ms (%6.1f)   %-11s %7.1f ms (%6.1f)   ratio %.2f   "
                    "%zu files, %s\n",
                    exact ? "case sensitive" : "without regard to case", a.timing.median,
                    a.timing.best, exact ? "grep -rlF" : "grep -rliF", b.timing.median,
                    b.timing.best, a.timing.median / b.timing.median, a.found.size(),
                    a.found == b.found ? "same list" : "LISTS DIFFER");
    }
    std::string cleanup = "rm -rf '" + folder + "'";
    // A failed removal returns 1 even when the lists matched.
    if (std::system(cleanup.c_str()) != 0) return 1;
    return same ? 0 : 1;
}
