// The date and time a print job's header shows, in the forms of the user's locale.
//
// The locale's time category (LC_TIME, or LC_ALL / LANG as the C library reads them) decides:
// its date format (nl_langinfo D_FMT) gives the order of day, month and year — the first of
// them that the format names decides: day first is day-month-year, year first year-month-day,
// anything else month-day-year — and the separator (the text between the first two fields,
// "/" when there is none); its time format (T_FMT) gives the 12-hour clock when it uses the
// 12-hour hour (%I, %l or %r), else the 24-hour clock, and the separator between hours and
// minutes (":" when there is none). The "C" locale gives month/day/year and 24 hours.
#pragma once

#include <string>
#include <string_view>

namespace quillet::print {

enum class DateOrder { MonthDayYear, DayMonthYear, YearMonthDay };

struct ClockForm {
    DateOrder order = DateOrder::MonthDayYear;
    std::string dateSeparator = "/";
    bool twentyFourHours = true;
    std::string timeSeparator = ":";
};

// The form that strftime-style date and time formats describe (as above).
ClockForm clockFormFrom(std::string_view dateFormat, std::string_view timeFormat);
// The form of the user's locale.
ClockForm localClockForm();

// "13.5.2026" (day-month-year), "2026-05-13", "05/13/2026": the day without a leading zero in
// the first form, the month always with two digits.
std::string formatDate(const ClockForm& form, int year, int month, int day);
// "13:05:09" on the 24-hour clock; on the 12-hour clock "12:30:00 am" is half past midnight,
// "12:30:00 pm" half past noon and "1:05:09 pm" five past one in the afternoon.
std::string formatTime(const ClockForm& form, int hour, int minute, int second);

// Today's date and the time now, in the locale's form.
struct Stamp {
    std::string date;
    std::string time;
};
Stamp stampNow(const ClockForm& form);

} // namespace quillet::print
