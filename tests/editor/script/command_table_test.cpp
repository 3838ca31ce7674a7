// The command table: every row a group provides stands in the dispatch order, once.
#include "editor/script/command_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using namespace quillet::script;

TEST(CommandTable, EveryGroupRowHasItsPlaceInTheDispatchOrder) {
    std::set<std::string_view> names;
    for (const CommandRow& row : commandTable())
        EXPECT_TRUE(names.insert(row.name).second) << row.name;
    for (auto group : {flowCommands(), valueCommands(), stringCommands(), motionCommands(),
                       editingCommands(), systemCommands(), menuCommands(),
                       windowCommands()}) {
        for (const CommandRow& row : group) {
            SCOPED_TRACE(std::string(row.name));
            const CommandRow* found = findCommand(row.name);
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(found->handler, row.handler);
            EXPECT_NE(row.handler, nullptr);
        }
    }
    EXPECT_EQ(commandTable().front().name, "if");
    EXPECT_EQ(commandTable().back().name, "exit");
    EXPECT_EQ(findCommand("nosuch"), nullptr);
    // Every command of the order is built.
    std::set<std::string_view> missing;
    for (const CommandRow& row : commandTable())
        if (!row.handler) missing.insert(row.name);
    EXPECT_EQ(missing, std::set<std::string_view>{});
}

} // namespace
