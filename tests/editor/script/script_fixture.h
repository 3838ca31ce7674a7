// A test editor with a script engine and a recording host; scripts run on the test's thread.
#pragma once

#include "fake_host.h"
#include "test_editor.h"

#include "editor/script/script_engine.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace script_testing {

// An input (expression, text or script) and what it should give (a value, a text, or the
// error box "caption | text").
struct ScriptCase {
    const char* input;
    const char* expected;
};

class ScriptTest : public ::testing::Test {
protected:
    ScriptTest();

    // Loads `script` as typed text (stored with its NUL, so every character counts) and runs
    // it here; returns the boxes it showed.
    std::vector<std::string> run(std::string_view script);
    // Writes `contents` to a file, loads it (its last byte is never read as script) and runs it.
    std::vector<std::string> runFile(std::string_view contents);
    // The last box of the last run ("caption | text"), or "" when it showed none.
    std::string lastBox() const;
    // Runs "set(hp9, <expression>);" and gives hp9 in decimal, or the error box.
    std::string number(std::string_view expression);
    // Runs 'strf("%s", <text>);' and gives the text, or the error box.
    std::string text(std::string_view expression);
    std::int32_t reg(int cell) { return engine.lasting().registers.cells[cell]; }

    // Each case through number(), through text(), or run (as typed text or as a file) with hp9
    // cleared first and compared with hp9 or the error box.
    void expectNumbers(std::initializer_list<ScriptCase> cases);
    void expectTexts(std::initializer_list<ScriptCase> cases);
    void expectRuns(std::initializer_list<ScriptCase> cases, bool asFile = false);

    editor_testing::TestEditor te;
    FakeHost host;
    quillet::script::ScriptEngine engine;
    std::size_t runStart_ = 0; // boxes shown before the last run began
};

} // namespace script_testing
