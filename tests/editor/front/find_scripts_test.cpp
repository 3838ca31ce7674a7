// The shipped find scripts, run by the built quillet in batch mode on an error file (-E): the
// place each message names, the compiler's display columns (TABs, wide characters) turned into
// byte columns, names relative to the edited file or absolute, the lines that are no message.
#include "run_program.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using testing_support::readFile;
using testing_support::TempDir;

// The edited file: a TAB and a wide character before "x", an emoji before "y".
constexpr const char* kSource = "\t\xE4\xB8\xAD" "x = 1;\n\xF0\x9F\x98\x80y = 2;\nend\n";

struct Case {
    const char* what;
    const char* script;   // the shipped find script
    std::string errors;   // the error list ($DIR: the test's folder)
    int line;             // the error list's line the step put the cursor on
    std::string place;    // "name line:column" after the script, "" when it found no message
};

std::string replaceAll(std::string text, const std::string& what, const std::string& with) {
    for (std::size_t at = text.find(what); at != std::string::npos;
         at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

TEST(FindScripts, EachMessageLeadsToItsPlace) {
    const Case cases[] = {
        {"a TAB reaches column 9, a wide character takes two", "GCCERR.SCR",
         "w.c:1:11: error: e\n", 1, "w.c 1:4"},
        {"an emoji takes two", "GCCERR.SCR", "w.c:2:3: warning: w\n", 1, "w.c 2:4"},
        {"no column", "GCCERR.SCR", "w.c:3: note: n\n", 1, "w.c 3:0"},
        {"an absolute name of another file", "GCCERR.SCR",
         "$DIR/sub/o.h:2:2: error: e\n", 1, "o.h 2:1"},
        {"a column past the line's end stops at its end", "GCCERR.SCR",
         "w.c:3:40: error: e\n", 1, "w.c 3:3"},
        {"lines that are no message are passed over", "GCCERR.SCR",
         "w.c: In function 'f':\nIn file included from w.c:1:\n    2 | y = 2;\n"
         "      | ^\nw.c:2:1: error: e\n",
         1, "w.c 2:0"},
        {"no message below", "GCCERR.SCR", "w.c: In function 'f':\n    1 | x\n", 1, ""},
        {"the parenthesised form counts characters", "PARENERR.SCR",
         "w.c(2:3) : error E1: e\n", 1, "w.c 2:5"},
        {"the parenthesised form without a column", "PARENERR.SCR", "w.c(3) : warning\n", 1,
         "w.c 3:0"},
        {"no parenthesised message", "PARENERR.SCR", "w.c:3: x\n", 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        std::filesystem::create_directory(dir.file("sub"));
        std::filesystem::create_directory(dir.file("scripts"));
        dir.write("w.c", kSource);
        dir.write("sub/o.h", "a\nbc\n");
        dir.write("errors.txt", replaceAll(c.errors, "$DIR", dir.path()));
        // The step: the error list current, its cursor on the line; then the find script as it
        // ships, and where it left the cursor.
        const std::string shipped =
            readFile(std::string(QUILLET_LIBRARY_SOURCE) + "/" + c.script);
        ASSERT_FALSE(shipped.empty());
        dir.write("scripts/STEP.SCR", "buffer(errlist);\nline(" + std::to_string(c.line) +
                                          ", 0);\n" + shipped +
                                          "\nok_box(\"at\", strf(\"%s %d:%d\", sfname, _v, _h), "
                                          "noicon);\n");
        testing_support::ProgramResult r = testing_support::runProgram(
            {QUILLET_PROGRAM, "-B", "-@" + dir.file("scripts/MAIN.SCR"), "-SSTEP.SCR",
             "-Eerrors.txt", "w.c"},
            {}, dir.path());
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err, c.place.empty() ? "" : "at: " + c.place + "\n");
    }
}

} // namespace
