// The named system values: the names a script reads the editor's state with.
#pragma once

#include <cstdint>
#include <string_view>

namespace quillet::script {

// In the order the names are compared.
enum class SystemValue : int {
    True, Sfname, Ffname, Hiltxt, Msgtitle, Strftxt, Prnthead, Abstxt, Cattxt, False, Insmode,
    Ishil, Inhil, Eof, Stf, Stln, Eoln, Kbhit, Truind, Zero, Column, Line, Ismark, Tab, Hst, Hend,
    RawHst, RawHend, File, FModi, FNew, FRw, FOwn, FNamed, Nlines, Clln, Abs, Isalpha, Isalnum,
    Isspace, Iscntrl, Isdigit, Ispunct, Isupper, Islower, Isgraph, Isascii, Bklc, Bkrc, Bklr,
    Bkrr, Bkls, Bkrs, Year, Month, Day, Hour, Minute, Second, Timezone, Weekday, Dlgok, Dlgyes,
    Dlgretry, Dlgcancel, Dlgdone, Dlgno, Dlgexit, Trace,
};

// The id of a system value's name (compared over its whole length), or -1.
int systemValueId(std::string_view name);
std::string_view systemValueName(SystemValue v);

// The class bits of a byte as the run-time library's default classification gives them for
// bytes 0-127 (0 for bytes from 128 on).
std::uint32_t characterClass(unsigned char c);

} // namespace quillet::script
