// Atom tables: case rules, use counts, values never 0, and use from several threads.
#include "platform/atoms.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

using platform::Atom;
using platform::AtomCase;
using platform::AtomTable;

// Walks one atom through its life. Two adds of the same name make a use count of 2, so the first
// remove leaves it findable. The second remove frees it, and a third remove of the freed value is
// InvalidHandle.
TEST(Atoms, AddFindNameAndUseCounts) {
    AtomTable table;
    Atom a = table.add("Find Text");
    ASSERT_NE(a, 0u);
    EXPECT_GE(a, 0xC000u);
    EXPECT_EQ(table.add("FIND TEXT"), a) << "names are compared without regard to case";
    EXPECT_EQ(table.find("find text"), a);
    EXPECT_EQ(table.name(a), "Find Text") << "the spelling first added is kept";
    EXPECT_EQ(table.useCount(a), 2u);

    Atom b = table.add("other");
    EXPECT_NE(b, a);
    EXPECT_NE(b, 0u);

    EXPECT_EQ(table.remove(a), 0u);
    EXPECT_EQ(table.find("Find Text"), a) << "still used once";
    EXPECT_EQ(table.remove(a), 0u);
    EXPECT_EQ(table.find("Find Text"), 0u);
    EXPECT_EQ(table.name(a), "");
    EXPECT_EQ(table.remove(a), platform::rc::InvalidHandle);

    // Once a value has been freed, re-adding the name must yield a different value than the freed
    // one.
    Atom again = table.add("Find Text");
    EXPECT_NE(again, a) << "a deleted atom's value is not given to another name";

    // The empty name never gets an atom: add and find both give 0, and removing 0 is InvalidHandle
    // like any freed value.
    EXPECT_EQ(table.add(""), 0u);
    EXPECT_EQ(table.find(""), 0u);
    EXPECT_EQ(table.remove(0), platform::rc::InvalidHandle);
}

TEST(Atoms, ExactTableKeepsNamesThatDifferInCase) {
    AtomTable table(AtomCase::Exact);
    Atom lower = table.add("/src/main.c");
    Atom upper = table.add("/src/MAIN.C");
    EXPECT_NE(lower, upper);
    EXPECT_EQ(table.name(upper), "/src/MAIN.C");
    EXPECT_EQ(table.find("/SRC/main.c"), 0u);
}

// These tables are process-wide and outlive the test, so each atom added here is removed again.
// The system table ignores case; the path table does not.
TEST(Atoms, ProcessTables) {
    Atom a = platform::systemAtomTable().add("Script.SCR");
    EXPECT_EQ(platform::systemAtomTable().find("SCRIPT.scr"), a);
    platform::systemAtomTable().remove(a);
    Atom p = platform::pathAtomTable().add("/a/B");
    EXPECT_EQ(platform::pathAtomTable().find("/a/b"), 0u);
    platform::pathAtomTable().remove(p);
}

TEST(Atoms, SeveralThreads) {
    AtomTable table;
    std::vector<std::thread> threads;
    // Four threads each add and remove "shared" 500 times while also adding and removing a name of
    // their own. Every add is matched by a remove, so the shared name's use count must end at zero
    // and the name must be gone.
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&table, t] {
            for (int i = 0; i < 500; ++i) {
                Atom shared = table.add("shared");
                Atom own = table.add("own " + std::to_string(t) + " " + std::to_string(i));
                EXPECT_EQ(table.name(own), "own " + std::to_string(t) + " " + std::to_string(i));
                table.remove(own);
                table.remove(shared);
            }
        });
    }
    for (auto& th : threads)
        th.join();
    // Zero here shows no add or remove of "shared" was lost between threads.
    EXPECT_EQ(table.find("shared"), 0u);
}

} // namespace
