// Tests of the split between the Status and Results windows: labels, shares and bounds.
#include "make/window/split_layout.h"

#include <gtest/gtest.h>

namespace {

using anvil::SplitLayout;

// Each level moves the split a tenth away from even, towards Status unless emphasis gives the
// larger share to Results: level 3 gives 20% and 80%. Each share prints in three columns, with
// zero as 00.
TEST(SplitLayout, LabelsFollowLevelAndEmphasis) {
    struct Case {
        int level;
        bool emphasis;
        const char* results;
        const char* status;
    };
    const Case cases[] = {
        {0, false, " 50% Results:- ", " 50% Status:-  "},
        {3, false, " 20% Results:- ", " 80% Status:-  "},
        {3, true, " 80% Results:- ", " 20% Status:-  "},
        {5, false, " 00% Results:- ", "100% Status:-  "},
        {5, true, "100% Results:- ", " 00% Status:-  "},
    };
    for (const Case& c : cases) {
        // Level times ten plus emphasis names each case, so level 3 with emphasis shows as 31.
        SCOPED_TRACE(c.level * 10 + c.emphasis);
        SplitLayout s;
        s.setLevel(c.level);
        s.setEmphasis(c.emphasis);
        EXPECT_EQ(s.resultsLabel(), c.results);
        EXPECT_EQ(s.statusLabel(), c.status);
    }
}

TEST(SplitLayout, AreasStackFromTheTop) {
    SplitLayout s;
    s.setLevel(3); // Results 2 tenths
    // With 1000 in all and 20 per label, Results' 200 less its label leaves 180, and Status' 800
    // less its label leaves 780.
    anvil::SplitAreas a = s.areas(1000, 20);
    EXPECT_EQ(a.statusLabelTop, 0);
    EXPECT_EQ(a.statusTop, 20);
    EXPECT_EQ(a.statusHeight, 780);
    EXPECT_EQ(a.resultsLabelTop, 800);
    EXPECT_EQ(a.resultsTop, 820);
    EXPECT_EQ(a.resultsHeight, 180);
    s.swap();
    a = s.areas(1000, 20);
    EXPECT_EQ(a.statusHeight, 180);
    EXPECT_EQ(a.resultsHeight, 780);
    // Still swapped, at level 5 Status' share of 0 less its label would be -20, so it is held at 0
    // and Results take all 1000 less their own label, 980, from 20 down.
    s.setLevel(5);
    a = s.areas(1000, 20);
    EXPECT_EQ(a.statusHeight, 0) << "no negative heights";
    EXPECT_EQ(a.resultsTop, 20);
    EXPECT_EQ(a.resultsHeight, 980);
}

TEST(SplitLayout, LevelStaysWithinItsRange) {
    SplitLayout s;
    EXPECT_FALSE(s.shrink());
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(s.grow());
    EXPECT_FALSE(s.grow());
    EXPECT_EQ(s.level(), 5);
    // A level outside 0 to 5 falls back to 0, not to the nearer end.
    s.setLevel(9); // from a damaged profile
    EXPECT_EQ(s.level(), 0);
    s.setLevel(-1);
    EXPECT_EQ(s.level(), 0);
}

} // namespace
