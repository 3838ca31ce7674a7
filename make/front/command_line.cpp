// anvil's command line: options with "-" (a "/" starts an absolute path), each given once.
#include "make/front/command_line.h"

#include <cctype>

namespace anvil {

RunOptions CommandLine::runOptions() const {
    RunOptions options;
    options.testMode = test;
    options.makeAll = makeAll;
    // -A and -X also make right after loading, so -X alone still starts a make.
    options.autoMake = make || makeAll || exitAfterMake;
    options.exitAfterMake = exitAfterMake;
    // jobs is 0 when -J was not given; the engine then runs one job at a time.
    options.jobs = jobs > 0 ? jobs : 1;
    return options;
}

ParsedCommandLine parseCommandLine(const std::vector<std::string>& args) {
    CommandLine line;
    // Holds each option letter already taken, upper case, and 'V' for a second file name as well,
    // so -V and a second file name count as one option given twice.
    std::string seen;
    int files = 0;
    std::string jobsText;
    auto bad = [](std::string why) { return ParsedCommandLine{std::nullopt, std::move(why)}; };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Any argument not starting with '-', an empty one included, is a file name: the first is
        // the make file, the second the variables file.
        if (arg.empty() || arg[0] != '-') {
            if (files == 0) {
                line.makeFile = arg;
            } else if (files == 1) {
                if (seen.find('V') != std::string::npos)
                    return bad("the variables file is given twice: " + arg);
                line.variablesFile = arg;
                seen.push_back('V');
            } else {
                return bad("a third file name: " + arg);
            }
            ++files;
            continue;
        }
        if (arg.size() < 2) return bad("an option without a letter: " + arg);
        // The letter is taken in upper case, so "-r" and "-R" are the same option.
        char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(arg[1])));
        std::string* value = letter == 'I'   ? &line.includeFile
                             : letter == 'V' ? &line.variablesFile
                             : letter == 'E' ? &line.pluginName
                             : letter == 'K' ? &line.backupTo
                             : letter == 'G' ? &line.restoreFrom
                             : letter == 'J' ? &jobsText
                                             : nullptr;
        bool* flag = letter == 'R'   ? &line.make
                     : letter == 'A' ? &line.makeAll
                     : letter == 'T' ? &line.test
                     : letter == 'S' ? &line.minimized
                     : letter == 'X' ? &line.exitAfterMake
                     : letter == 'B' ? &line.batch
                                     : nullptr;
        // Unknown letters are skipped before the check for repeats, so they may appear any number
        // of times.
        if (!value && !flag) continue; // other letters mean nothing here
        if (seen.find(letter) != std::string::npos) return bad("an option given twice: " + arg);
        seen.push_back(letter);
        // A flag ignores any text after its letter, so "-Rxyz" just sets make; a value is
        // "-Ifile", or "-I file" which takes the next argument as well.
        if (flag) {
            *flag = true;
        } else if (arg.size() > 2) {
            *value = arg.substr(2);
        } else if (i + 1 < args.size()) {
            *value = args[++i];
        } else {
            return bad("the option " + arg +
                       (letter == 'J' ? " needs a number of jobs" : " needs a file name"));
        }
    }
    if (!line.backupTo.empty() && !line.restoreFrom.empty())
        return bad("a backup (-K) and a restore (-G) cannot run together");
    if ((!line.backupTo.empty() || !line.restoreFrom.empty()) && !line.batch)
        return bad("a backup (-K) or a restore (-G) from the command line needs batch mode (-B)");
    // -J is checked after the loop; at most three digits keeps stoi in range. "-J8" gives 8;
    // "-J0", "-J300", "-J1000" and "-Jx" are all refused.
    if (seen.find('J') != std::string::npos) {
        bool digits = !jobsText.empty() && jobsText.size() <= 3 &&
                      jobsText.find_first_not_of("0123456789") == std::string::npos;
        line.jobs = digits ? std::stoi(jobsText) : 0;
        if (line.jobs < 1 || line.jobs > kMaxJobs)
            return bad("-J needs a number of jobs from 1 to " + std::to_string(kMaxJobs) + ": " +
                       jobsText);
    }
    return {line, {}};
}

std::string runOptionsText(const CommandLine& line) {
    // Only these five options count; -B, -E and the file names leave the text "manual".
    if (!line.exitAfterMake && !line.test && !line.minimized && !line.makeAll && !line.make)
        return "Run: manual";
    std::string text = "Run: ";
    if (line.exitAfterMake) text += "-x ";
    if (line.test) text += "-t ";
    if (line.minimized) text += "-s ";
    // With both -A and -R only "-a" is shown.
    if (line.makeAll)
        text += "-a ";
    else if (line.make)
        text += "-r ";
    return text;
}

} // namespace anvil
