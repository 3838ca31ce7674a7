// The script test fixture.
#include "script_fixture.h"

#include "temp_dir.h"

namespace script_testing {

using namespace quillet::script;

// Members are built in declaration order, so `te` and `host` must stay declared before `engine` in
// the header: the engine takes references to both.
ScriptTest::ScriptTest() : engine(te.ed, host) {}

std::vector<std::string> ScriptTest::run(std::string_view script) {
    // The count is taken before loading, so boxes shown by a failed load still count as this
    // run's, and `lastBox` sees nothing from earlier runs.
    runStart_ = host.boxCount();
    EXPECT_TRUE(engine.loadText(script));
    // The run finishes on the calling thread before `runNow` returns, so every box it shows is
    // already recorded when `boxesFrom` is read.
    engine.runNow(RunOrigin::TypedScript);
    return host.boxesFrom(runStart_);
}

std::vector<std::string> ScriptTest::runFile(std::string_view contents) {
    runStart_ = host.boxCount();
    testing_support::TempDir dir;
    // The file sits in a directory local to this call, so each call writes a fresh `test.scr` and
    // the directory goes when the call returns.
    EXPECT_TRUE(engine.loadFile(dir.write("test.scr", contents)));
    engine.runNow(RunOrigin::TypedScript);
    return host.boxesFrom(runStart_);
}

std::string ScriptTest::lastBox() const {
    const std::vector<std::string> fresh = host.boxesFrom(runStart_);
    return fresh.empty() ? "" : fresh.back();
}

std::string ScriptTest::number(std::string_view expression) {
    const std::vector<std::string> boxes = run("set(hp9, " + std::string(expression) + ");");
    // Any box wins over the register, so for an expression such as "1 +" the caller gets the error
    // box, not a stale hp9.
    if (!boxes.empty()) return boxes.back();
    return std::to_string(reg(9));
}

std::string ScriptTest::text(std::string_view expression) {
    const std::vector<std::string> boxes = run("strf(\"%s\", " + std::string(expression) + ");");
    if (!boxes.empty()) return boxes.back();
    return engine.lasting().formatArea;
}

void ScriptTest::expectNumbers(std::initializer_list<ScriptCase> cases) {
    for (const ScriptCase& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(number(c.input), c.expected);
    }
}

void ScriptTest::expectTexts(std::initializer_list<ScriptCase> cases) {
    for (const ScriptCase& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(text(c.input), c.expected);
    }
}

void ScriptTest::expectRuns(std::initializer_list<ScriptCase> cases, bool asFile) {
    for (const ScriptCase& c : cases) {
        SCOPED_TRACE(c.input);
        // Clearing hp9 makes a case that never sets it read "0" instead of the previous case's
        // value.
        engine.lasting().registers.cells[9] = 0;
        const std::vector<std::string> boxes = asFile ? runFile(c.input) : run(c.input);
        EXPECT_EQ(boxes.empty() ? std::to_string(reg(9)) : boxes.back(), c.expected);
    }
}

} // namespace script_testing
