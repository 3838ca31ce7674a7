// The command table: every command of the language, once, each with its handler.
#include "editor/script/command_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using namespace quillet::script;

TEST(CommandTable, EveryCommandOfTheLanguageHasOneRowWithItsHandler) {
    std::set<std::string_view> names;
    // insert reports false for a name already present, so a duplicate row fails here.
    for (const CommandRow& row : commandTable())
        EXPECT_TRUE(names.insert(row.name).second) << row.name;
    for (auto group : {flowCommands(), valueCommands(), stringCommands(), motionCommands(),
                       editingCommands(), systemCommands(), menuCommands(),
                       windowCommands()}) {
        // Every row of each group must be found by name, with the very same handler, and that
        // handler must not be null.
        for (const CommandRow& row : group) {
            SCOPED_TRACE(std::string(row.name));
            const CommandRow* found = findCommand(row.name);
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(found->handler, row.handler);
            EXPECT_NE(row.handler, nullptr);
        }
    }
    // An unknown name gives null, not a row.
    EXPECT_EQ(findCommand("nosuch"), nullptr);
    // The language's commands, no more and no fewer.
    const std::set<std::string_view> language = {
        "if",       "do",       "dlgbox",   "until",    "while",      "else",     "elseif",
        "loop",     "break",    "return",   "nul",      "paste",      "instxt",   "cut",
        "clear",    "copy",     "lastmark", "nextmark", "setmark",    "freemark", "substr",
        "freeundo", "cat",      "copycat",  "freecat",  "chpos",      "strf",     "find",
        "istxt",    "get_time", "sleep",    "abs",      "line",       "detab",    "hilst",
        "hilend",   "hilall",   "hilite",   "left",     "right",      "leftwrd",  "rightwrd",
        "home",     "txthome",  "txtend",   "end",      "up",         "down",     "tabmov",
        "print",    "ins",      "ovr",      "toupper",  "tolower",    "_ltoa",    "del",
        "backsp",   "tabset",   "tabins",   "tabovr",   "backtab",    "tabdel",   "exec",
        "ischar",   "strlen",   "_atol",    "txtset",   "sysptr",     "freekey",  "setkey",
        "setmenu",  "freemenu", "paint",    "alarm",    "pc_bar",     "pc_set",   "pc_done",
        "ok_box",   "cancel_box", "set",    "s",        "inc",        "dec",      "indent",
        "trace",    "array",    "cmp",      "suspend",  "close",      "buffer",   "errlist",
        "version",  "file",     "system",   "ls",       "exit",
    };
    // The table's names must equal the language's list exactly: none missing and none extra.
    EXPECT_EQ(names, language);
}

} // namespace
