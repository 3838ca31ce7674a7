// What the script engine keeps from one run to the next: the registers, the time get_time read,
// the progress value, the last dialog result and the two text areas that system values read.
// The engine owns it; the interpreter works on it during a run.
#pragma once

#include "editor/script/variable_table.h"

#include <cstdint>
#include <string>

namespace quillet::script {

// The date and time last read by get_time; zeros until then.
struct TimeRecord {
    std::int32_t hours = 0, minutes = 0, seconds = 0, hundredths = 0;
    std::int32_t day = 0, month = 0, year = 0, timezone = 0, weekday = 0;
};

struct LastingState {
    Registers registers;
    TimeRecord time;
    // pc_set's value; kept while no bar is shown.
    std::int32_t progressValue = 0;
    // The id that ended the last dialog box (the system value dlgexit).
    std::int32_t lastDialogResult = 0;
    // The last strf result (strftxt) and the last box or bar title (msgtitle).
    std::string formatArea;
    std::string titleArea;

    // A format area larger than this is emptied when a run ends, so a huge strf result does not
    // keep its memory after the run.
    static constexpr std::size_t kKeptFormatArea = std::size_t(64) << 10;
    void endOfRun() {
        if (formatArea.capacity() > kKeptFormatArea) std::string().swap(formatArea);
    }
};

} // namespace quillet::script
