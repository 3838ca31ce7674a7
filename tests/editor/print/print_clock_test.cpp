// The header's date and time forms, from the locale's formats.
#include "editor/print/print_clock.h"

#include <gtest/gtest.h>

namespace {

using namespace quillet::print;

TEST(PrintClock, FormsFromTheLocaleFormats) {
    struct Case {
        const char* date;
        const char* time;
        DateOrder order;
        const char* dateSeparator;
        bool twentyFour;
        const char* timeSeparator;
    };
    const Case cases[] = {
        {"%m/%d/%y", "%H:%M:%S", DateOrder::MonthDayYear, "/", true, ":"},    // C
        {"%m/%d/%Y", "%r", DateOrder::MonthDayYear, "/", false, ":"},         // en_US
        {"%d.%m.%Y", "%T", DateOrder::DayMonthYear, ".", true, ":"},          // de_DE
        {"%d/%m/%y", "%l:%M:%S %p", DateOrder::DayMonthYear, "/", false, ":"}, // 12-hour, %l
        {"%F", "%H.%M.%S", DateOrder::YearMonthDay, "-", true, "."},
        {"%D", "%R", DateOrder::MonthDayYear, "/", true, ":"},
        {"%e-%m-%Y", "%I:%M", DateOrder::DayMonthYear, "-", false, ":"},
        {"", "", DateOrder::MonthDayYear, "/", true, ":"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.date) + " " + c.time);
        const ClockForm f = clockFormFrom(c.date, c.time);
        EXPECT_EQ(f.order, c.order);
        EXPECT_EQ(f.dateSeparator, c.dateSeparator);
        EXPECT_EQ(f.twentyFourHours, c.twentyFour);
        EXPECT_EQ(f.timeSeparator, c.timeSeparator);
    }
}

TEST(PrintClock, DateForms) {
    ClockForm f;
    f.dateSeparator = ".";
    f.order = DateOrder::DayMonthYear;
    // Only when the day leads is it left unpadded ("3"); the month is always two digits.
    EXPECT_EQ(formatDate(f, 2026, 5, 3), "3.05.2026");
    f.order = DateOrder::YearMonthDay;
    EXPECT_EQ(formatDate(f, 2026, 5, 3), "2026.05.03");
    f.order = DateOrder::MonthDayYear;
    EXPECT_EQ(formatDate(f, 2026, 5, 3), "05.03.2026");
}

// In 12-hour form, hour 0 becomes 12 am and 12 becomes 12 pm. Hours are unpadded in both forms,
// minutes and seconds are two digits.
TEST(PrintClock, TimeForms) {
    ClockForm twelve;
    twelve.twentyFourHours = false;
    ClockForm twentyFour;
    struct Case {
        const ClockForm& form;
        int h, m, s;
        const char* text;
    };
    const Case cases[] = {
        {twelve, 12, 30, 0, "12:30:00 pm"}, // half past noon
        {twelve, 13, 5, 0, "1:05:00 pm"},
        {twelve, 0, 30, 0, "12:30:00 am"}, // half past midnight
        {twelve, 11, 59, 59, "11:59:59 am"},
        {twentyFour, 13, 5, 9, "13:05:09"},
        {twentyFour, 0, 0, 0, "0:00:00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatTime(c.form, c.h, c.m, c.s), c.text);
}

TEST(PrintClock, TheCLocaleGivesMonthFirstAndTwentyFourHours) {
    ::setenv("LC_ALL", "C", 1);
    // The locale's formats are read while LC_ALL is C; the variable is removed afterwards instead
    // of being set back to any earlier value.
    const ClockForm f = localClockForm();
    ::unsetenv("LC_ALL");
    EXPECT_EQ(f.order, DateOrder::MonthDayYear);
    EXPECT_EQ(f.dateSeparator, "/");
    EXPECT_TRUE(f.twentyFourHours);
}

} // namespace
