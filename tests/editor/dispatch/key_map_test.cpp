// The key map as a table: the script keys reach the script engine with their slots, the keys
// that post a menu command share its rule where they stand for the same thing, no row is hidden
// behind an earlier one, and the help names each key.
#include "editor/dispatch/key_map.h"

#include "editor/core/command_ids.h"
#include "editor/dispatch/commands.h"
#include "editor/dispatch/key_dispatch.h"
#include "editor/dispatch/menu_state.h"

#include "commands_fixture.h"

#include <algorithm>

namespace {

using namespace quillet;
using dispatch_testing::DispatchTest;

TEST_F(DispatchTest, ScriptKeysRunTheirSlots) {
    std::vector<int> slots;
    d.runScript = [&slots](int slot) { slots.push_back(slot); };
    load("ab|");
    const std::pair<const char*, int> cases[] = {
        {"A-1", 0},
        {"A-8", 7},
        {"C-1", 8},
        {"C-8", 15},
        {"C-S-a", 16},
        {"C-S-z", 41},
        {"C-r", kLoadedScript},
    };
    for (const auto& [key, slot] : cases) {
        SCOPED_TRACE(key);
        slots.clear();
        EXPECT_TRUE(keys(key));
        EXPECT_EQ(slots, std::vector<int>{slot});
        EXPECT_EQ(state(), "ab|");
    }
    // While a script runs (or De-Tab All) the script keys are used and run nothing.
    slots.clear();
    ed.scriptRunState = 8;
    EXPECT_TRUE(keys("A-1"));
    ed.scriptRunState = 0;
    ed.workerRunning = true;
    EXPECT_TRUE(keys("C-S-a"));
    ed.workerRunning = false;
    ed.spellRunning = true; // so does the spell checker's walk
    EXPECT_TRUE(keys("C-S-b"));
    ed.spellRunning = false;
    EXPECT_EQ(slots, std::vector<int>{});
    // Keys beyond the runs are no script keys.
    EXPECT_FALSE(keys("A-9"));
}

// Ctrl+G and the Goto Line item share their rule: the key posts exactly when the item is on.
TEST_F(DispatchTest, GotoLineByKeyAndByMenuFollowOneRule) {
    for (std::uint32_t runState : {0u, 0xFFu, unsigned(run_lock::kCursor), 45u}) {
        for (bool worker : {false, true}) {
            for (const char* text : {"", "ab|"}) {
                SCOPED_TRACE(std::to_string(runState) + (worker ? " worker '" : " '") + text + "'");
                load(text);
                ed.scriptRunState = runState;
                ed.workerRunning = worker;
                bool enabled = false;
                for (const MenuItemState& item : initMenu(d, submenu::Edit).items)
                    if (item.id == cmd::GotoLine) enabled = item.enabled;
                window.take();
                keys("C-g");
                EXPECT_EQ(!window.take().empty(), enabled);
            }
        }
    }
    ed.scriptRunState = 0;
    ed.workerRunning = false;
}

// Alt+C opens Check Spelling while a dictionary is present and neither a script nor De-Tab All
// runs; the Tools item asks for the dictionary and no De-Tab All (the menu is off during runs).
TEST_F(DispatchTest, CheckSpellingNeedsADictionaryAndNoWork) {
    load("ab|");
    struct Case {
        bool dictionary;
        std::uint32_t runState;
        bool worker;
        bool key;
        bool item;
    } cases[] = {
        {true, 0, false, true, true},
        {false, 0, false, false, false},
        {true, 8, false, false, true},
        {true, 0, true, false, false},
        {true, run_lock::kBlocks, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dictionary) + " " + std::to_string(c.runState) + " " +
                     std::to_string(c.worker));
        settings.dictionaryPresent = c.dictionary;
        ed.scriptRunState = c.runState;
        ed.workerRunning = c.worker;
        bool item = false;
        for (const MenuItemState& state : initMenu(d, submenu::Tools).items)
            if (state.id == cmd::CheckSpelling) item = state.enabled;
        EXPECT_EQ(item, c.item);
        window.take();
        keys("A-c");
        EXPECT_EQ(!window.take().empty(), c.key);
    }
    ed.scriptRunState = 0;
    ed.workerRunning = false;
}

// Each row can be reached: no earlier row takes all of its keys first.
TEST(KeyMap, NoRowIsHiddenBehindAnEarlierOne) {
    const std::span<const KeyRow> rows = keyMap();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const KeyPattern& later = rows[i].keys;
        for (std::size_t j = 0; j < i; ++j) {
            const KeyPattern& earlier = rows[j].keys;
            bool covers = earlier.keyClass == later.keyClass && earlier.first <= later.first &&
                          earlier.last >= later.last &&
                          (later.held & earlier.held) == earlier.held &&
                          (later.notHeld & earlier.notHeld) == earlier.notHeld &&
                          (later.held & earlier.notHeld) == 0;
            EXPECT_FALSE(covers) << keyText(later) << " (row " << i << ") is hidden by row " << j;
        }
    }
}

TEST(KeyMap, EveryPostedCommandIsInTheCommandTable) {
    for (const KeyRow& row : keyMap()) {
        if (row.does != KeyDoes::Post && row.does != KeyDoes::Run) continue;
        SCOPED_TRACE(keyText(row.keys));
        EXPECT_NE(findCommand(row.command), nullptr);
        EXPECT_FALSE(keyHelp(row).empty());
    }
}

TEST(KeyMap, KeysAreNamedAsTheHelpShowsThem) {
    struct Case {
        std::uint32_t command;
        const char* keys;
        const char* help;
    } cases[] = {
        {cmd::Find, "Ctrl+F", "Find..."},
        {cmd::Undo, "Alt+Backspace", "undo"},
        {cmd::ExtendedCharacters, "Alt+D", "Extended Characters..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        auto row = std::find_if(keyMap().begin(), keyMap().end(), [&](const KeyRow& r) {
            return (r.does == KeyDoes::Post || r.does == KeyDoes::Run) &&
                   r.command == static_cast<int>(c.command);
        });
        ASSERT_NE(row, keyMap().end());
        EXPECT_EQ(keyText(row->keys), c.keys);
        EXPECT_EQ(keyHelp(*row), c.help);
    }
    EXPECT_EQ(keyText({KeyClass::CtrlShift, 'a', 'z', 0, 0}), "Ctrl+Shift+A ... Ctrl+Shift+Z");
    EXPECT_EQ(keyText({KeyClass::VirtualKey, VK_TAB, VK_TAB, KC_SHIFT, 0}), "Shift+Tab");
    EXPECT_EQ(keyText({KeyClass::VirtualKey, VK_PAGEUP, VK_PAGEUP, KC_CTRL, KC_ALT}),
              "Ctrl+PageUp");
    EXPECT_EQ(keyText({KeyClass::ShiftAlt, '0', '0', 0, 0}), "Shift+Alt+0");
}

} // namespace
