// Date and time forms from the locale's formats.
#include "editor/print/print_clock.h"

#include <array>
#include <cstdio>
#include <ctime>

#include <langinfo.h>
#include <locale.h>

namespace quillet::print {

namespace {

enum class Field { None, Day, Month, Year, Hour12, Hour24, Other };

// Only scan calls this, on an expanded format, so 'r', 'T' and 'R' have already been written out
// by the time they would reach it.
Field fieldOf(char conversion) {
    switch (conversion) {
    case 'd':
    case 'e':
        return Field::Day;
    case 'm':
        return Field::Month;
    case 'y':
    case 'Y':
        return Field::Year;
    case 'I':
    case 'l':
    case 'r':
        return Field::Hour12;
    case 'H':
    case 'k':
    case 'T':
    case 'R':
        return Field::Hour24;
    default:
        return Field::Other;
    }
}

// The composite conversions written out.
std::string expanded(std::string_view format) {
    std::string out;
    for (std::size_t i = 0; i < format.size(); ++i) {
        // A lone '%' at the very end of the format is copied as it is.
        if (format[i] != '%' || i + 1 >= format.size()) {
            out += format[i];
            continue;
        }
        const char c = format[++i];
        // Modifiers of the alternative forms (%Ey, %Od) change no field.
        if ((c == 'E' || c == 'O') && i + 1 < format.size()) {
            out += '%';
            out += format[++i];
            continue;
        }
        // Example: "%D" becomes "%m/%d/%y", while "%%" passes through unchanged.
        if (c == 'D')
            out += "%m/%d/%y";
        else if (c == 'F')
            out += "%Y-%m-%d";
        else if (c == 'T')
            out += "%H:%M:%S";
        else if (c == 'R')
            out += "%H:%M";
        else if (c == 'r')
            out += "%I:%M:%S %p";
        else {
            out += '%';
            out += c;
        }
    }
    return out;
}

struct Scan {
    Field first = Field::None;
    std::string separator; // between the first two fields
};

Scan scan(std::string_view format) {
    Scan s;
    const std::string text = expanded(format);
    int seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Literal text counts toward the separator only after the first field and before the
        // second.
        if (text[i] != '%' || i + 1 >= text.size()) {
            if (seen == 1) s.separator += text[i];
            continue;
        }
        const Field f = fieldOf(text[++i]);
        // Conversions that name no field, such as %p or %%, are skipped and add no text. %M and %S
        // do count, so in a time format the separator is the text between the hour and the
        // minutes.
        if (f == Field::Other && text[i] != 'M' && text[i] != 'S') continue;
        // Example: "%d.%m.%Y" gives first Day and separator ".", and "%H:%M:%S" gives Hour24 and
        // ":". A format with fewer than two fields leaves the separator empty.
        if (++seen == 1) s.first = f;
        if (seen == 2) break;
    }
    return s;
}

std::string printed(const char* format, int a, const std::string& s1, int b,
                    const std::string& s2, int c, const char* tail = "") {
    // Six arguments are always passed, and each format reads them in order as int, string, int,
    // string, int, string; the tail is "" except for am/pm. Output beyond 127 characters is cut.
    std::array<char, 128> out{};
    std::snprintf(out.data(), out.size(), format, a, s1.c_str(), b, s2.c_str(), c, tail);
    return out.data();
}

} // namespace

ClockForm clockFormFrom(std::string_view dateFormat, std::string_view timeFormat) {
    ClockForm form;
    const Scan date = scan(dateFormat);
    // Only the first named field decides: a format that starts with the month, or names none of
    // the three, gives month-day-year.
    form.order = date.first == Field::Day    ? DateOrder::DayMonthYear
                 : date.first == Field::Year ? DateOrder::YearMonthDay
                                             : DateOrder::MonthDayYear;
    if (!date.separator.empty()) form.dateSeparator = date.separator;
    const std::string time = expanded(timeFormat);
    // The search runs on the expanded format, so a %r also selects the 12-hour clock.
    form.twentyFourHours = time.find("%I") == std::string::npos &&
                           time.find("%l") == std::string::npos;
    const Scan clock = scan(timeFormat);
    if (!clock.separator.empty()) form.timeSeparator = clock.separator;
    return form;
}

ClockForm localClockForm() {
    // The empty name takes LC_TIME from the environment. If that locale cannot be made, "C" is
    // tried, and if both fail the defaults are returned.
    locale_t locale = ::newlocale(LC_TIME_MASK, "", static_cast<locale_t>(nullptr));
    if (locale == static_cast<locale_t>(nullptr))
        locale = ::newlocale(LC_TIME_MASK, "C", static_cast<locale_t>(nullptr));
    if (locale == static_cast<locale_t>(nullptr)) return {};
    // The strings from nl_langinfo_l belong to the locale, so clockFormFrom has to finish reading
    // them before freelocale runs.
    ClockForm form = clockFormFrom(::nl_langinfo_l(D_FMT, locale), ::nl_langinfo_l(T_FMT, locale));
    ::freelocale(locale);
    return form;
}

std::string formatDate(const ClockForm& form, int year, int month, int day) {
    const std::string& s = form.dateSeparator;
    switch (form.order) {
    case DateOrder::DayMonthYear:
        // The day has no leading zero and the month has two digits: day 3, month 5, year 2026 with
        // "." gives "3.05.2026".
        return printed("%d%s%02d%s%d%s", day, s, month, s, year);
    case DateOrder::YearMonthDay:
        return printed("%d%s%02d%s%02d%s", year, s, month, s, day);
    case DateOrder::MonthDayYear:
        break;
    }
    // Month and day are both padded, so the same date gives "05/03/2026".
    return printed("%02d%s%02d%s%d%s", month, s, day, s, year);
}

std::string formatTime(const ClockForm& form, int hour, int minute, int second) {
    const std::string& s = form.timeSeparator;
    // The hour has no leading zero, so 9:05:09 comes out as "9:05:09".
    if (form.twentyFourHours) return printed("%d%s%02d%s%02d%s", hour, s, minute, s, second);
    // Hours 0 and 12 both show as 12: hour 0 is 12 am, 12 is 12 pm, and 13 is 1 pm.
    const int twelve = hour % 12 == 0 ? 12 : hour % 12;
    return printed("%d%s%02d%s%02d%s", twelve, s, minute, s, second, hour < 12 ? " am" : " pm");
}

Stamp stampNow(const ClockForm& form) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0, hence the two adjustments.
    return {formatDate(form, local.tm_year + 1900, local.tm_mon + 1, local.tm_mday),
            formatTime(form, local.tm_hour, local.tm_min, local.tm_sec)};
}

} // namespace quillet::print
