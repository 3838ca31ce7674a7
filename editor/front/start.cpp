// quillet's start: the command line, then batch mode here or the window program in our place.
#include "editor/front/start.h"

#include "editor/front/batch_mode.h"
#include "editor/settings/command_line.h"
#include "platform/files.h"
#include "platform/window_program.h"

#include <cstdio>

namespace quillet::front {

namespace {

// The boxes of the command-line check, kept until it is known whether the line is bad: then
// they go to standard error (the program ends before any window); otherwise the mode that runs
// checks the line again and shows them itself.
class LineCheck : public SilentUi {
public:
    int messageBox(const std::string& caption, const std::string& text, Buttons buttons,
                   Icon icon) override {
        lines_ += mb::boxLine(caption, text);
        return mb::firstButton(boxStyle(buttons, icon));
    }
    void show() const { std::fputs(lines_.c_str(), stderr); }

private:
    std::string lines_;
};

} // namespace

int runQuillet(int argc, char** argv) {
    platform::keepStandardStreamsOpen();
    const std::vector<std::string> args = commandArguments(argc, argv);
    LineCheck check;
    std::string value;
    // -B decides how the program starts, so a repeated one is a bad line, as a repeated -L is.
    const std::uint32_t batch = getOption(args, 'B', value, check);
    StartOptions options;
    if ((batch & kOptionError) || parseStartOptions(args, options, check) != 0) {
        check.show();
        return kBadCommandLine;
    }
    if (batch & kOptionPresent) return runBatchProgram(args);
    return platform::becomeWindowProgram("quillet", kWindowProgram, QUILLET_WINDOW_FOLDER, argv);
}

} // namespace quillet::front
