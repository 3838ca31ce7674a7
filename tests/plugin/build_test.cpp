// The plug-in's directives on a real make engine: ^build, ^defCompiler, ^defEditor and the
// announcement after the variables pass.
#include "plugin/plugin_core.h"

#include "engine_fixture.h"
#include "make/stop_text.h"

#include <gtest/gtest.h>

namespace {

using make_testing::EngineTest;

anvbuild::PluginCore* current = nullptr;

extern "C" int32_t coreFunc(KedgeHostServices* services, const char* text, int32_t pass) {
    return current->reportFunc(services, text, pass);
}
extern "C" void coreErrors(KedgeHandle window, KedgeShareDescriptor* output, int32_t failed) {
    current->reportErrors(window, output, failed);
}

// An engine with the plug-in linked as a host without windows links it.
class BuildTest : public EngineTest {
protected:
    BuildTest() {
        anvbuild::CoreConfig config;
        config.memorySize = 1 << 20;
        config.windowNumber = 5;
        core = std::make_unique<anvbuild::PluginCore>(config);
        current = core.get();
        int32_t running = 0;
        uint32_t thread = 0;
        core->start(0, nullptr, &running, &thread);
        EXPECT_EQ(running, 1);
        anvil::PluginEntries entries;
        entries.func = &coreFunc;
        entries.errors = &coreErrors;
        engine->linkPlugin(entries);
    }
    ~BuildTest() override {
        core->kill();
        current = nullptr;
    }
    std::unique_ptr<anvbuild::PluginCore> core;
};

TEST_F(BuildTest, BuildAddsTheHeadersItsSourcesInclude) {
    file("a.c", 1000, "  #include \"x.h\"\n#include <stdio.h>\n\t#include \"no.h\"\n");
    file("b.c", 1000, "#include \"y.h\"\n#include \"x.h\"\n");
    file("x.h", 1000);
    file("y.h", 1000);
    load("^build(out,\n echo $[all]\n , 1){ a.c; b.c; }");
    // The block became the sources, each followed by its headers in double quotes.
    EXPECT_EQ(testMake(), "echo a.c x.h b.c y.h x.h\n");
    EXPECT_NE(window.status().find("#I >+++>"), std::string::npos) << window.status();
}

TEST_F(BuildTest, AHeaderChangeRebuildsAndFileListsHoldTheHeaders) {
    file("a.c", 1000, "#include \"x.h\"\n");
    file("x.h", 3000);
    file("out", 2000);
    load("^build(out,\n made\n , 0){ a.c; }");
    EXPECT_EQ(testMake(), "made\n"); // x.h is newer than out
    engine->getfiles(anvil::FilesMode::All);
    EXPECT_NE(engine->findFile("x.h"), "");
}

// A header reached only through another header remakes the target when it changes.
TEST_F(BuildTest, ANestedHeaderChangeRebuilds) {
    file("a.c", 1000, "#include \"lua.h\"\n");
    file("lua.h", 1000, "#include \"luaconf.h\"\n");
    file("luaconf.h", 1000, "#include \"lua.h\"\n"); // a cycle changes nothing
    file("out", 2000);
    load("^build(out,\n echo $[all]\n , 0){ a.c; }");
    EXPECT_EQ(testMake(), "");
    file("luaconf.h", 3000, "#include \"lua.h\"\n");
    EXPECT_EQ(testMake(), "echo a.c lua.h luaconf.h\n") << window.status();
}

// A deeper header named by its full path is make text that reads back as that path when its
// folders' names are safe in a command (blanks are), and is refused, with the file that
// includes it and the source, when a folder's name is not.
TEST_F(BuildTest, FullHeaderPathsAreAddedOnlyWhenSafeInACommand) {
    struct Case {
        std::string folder;
        bool added;
    };
    const Case cases[] = {{"w 1 x", true}, {"w$1 x", false}, {"w'1&x", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        window.reset();
        file(c.folder + "/a.c", 1000, "#include \"sub/b.h\"\n");
        file(c.folder + "/sub/b.h", 1000, "#include \"c.h\"\n");
        file(c.folder + "/sub/c.h", 1000);
        load("^vars{ w = \"" + c.folder +
             "\"; } ^workpath($w); ^build(out,\n echo $[all]\n , 1){ a.c; }");
        const std::string made = testMake();
        const std::string header = dir.file(c.folder + "/sub/c.h");
        if (c.added) {
            EXPECT_NE(made.find("\necho a.c sub/b.h " + header + "\n"), std::string::npos)
                << made << window.status();
        } else {
            EXPECT_NE(made.find("\necho a.c sub/b.h\n"), std::string::npos)
                << made << window.status();
            EXPECT_NE(window.status().find("Warning - KEDGE include name refused-> \"" + header +
                                           "\" in " + dir.file(c.folder + "/sub/b.h") + " from " +
                                           dir.file(c.folder + "/a.c") + "\n"),
                      std::string::npos)
                << window.status();
        }
    }
}

// Each refused include name is reported with the file holding it (and the source that reached
// it there); the rest goes on. Names are refused when the make would read them as its own text
// or a shell command would act on them.
TEST_F(BuildTest, RefusedIncludeNamesAreEachReported) {
    file("a.c", 1000,
         "#include \"x;1.h\"\n#include \"ok.h\"\n#include \"y$2.h\"\n"
         "#include \"q'&touch PWN&'.h\"\n#include \"b`id`.h\"\n#include \"c(1).h\"\n");
    file("ok.h", 1000, "#include \"x;1.h\"\n#include \"z\x1b[2J.h\"\n");
    file("q'&touch PWN&'.h", 1000);
    load("^build(out,\n echo '$[all]'\n , 1){ a.c; }");
    EXPECT_EQ(testMake(), "echo 'a.c ok.h'\n");
    const std::string status = window.status();
    const std::string from = " from " + dir.file("a.c") + "\n";
    for (std::string line : {"refused-> \"x;1.h\" in " + dir.file("a.c") + "\n",
                             "refused-> \"y$2.h\" in " + dir.file("a.c") + "\n",
                             "refused-> \"q'&touch PWN&'.h\" in " + dir.file("a.c") + "\n",
                             "refused-> \"b`id`.h\" in " + dir.file("a.c") + "\n",
                             "refused-> \"c(1).h\" in " + dir.file("a.c") + "\n",
                             "refused-> \"x;1.h\" in " + dir.file("ok.h") + from,
                             "refused-> \"z\\x1B[2J.h\" in " + dir.file("ok.h") + from})
        EXPECT_NE(status.find("Warning - KEDGE include name " + line), std::string::npos)
            << line << status;
}

TEST_F(BuildTest, SourceNamesAreNeverReadAsMakeText) {
    file("a$b;c/s.c", 1000);
    load("^vars{ f = \"a$b;c/s.c\"; } ^build(out,\n echo $[all]\n , 1){ $f; }");
    EXPECT_EQ(testMake(), "echo a$b;c/s.c\n") << window.status();
}

TEST_F(BuildTest, ASourceThatCannotBeReadStopsTheMake) {
    load("^build(out, made, 1){ gone.c; } ^out{ after\n}");
    EXPECT_EQ(testMake(), "");
    // The STOP line names the file (as much of it as the line's context holds).
    std::string stop = anvil::stopText("KEDGE cannot open", dir.file("gone.c").c_str());
    stop.pop_back();
    EXPECT_NE(window.status().find(stop), std::string::npos) << window.status();
}

TEST_F(BuildTest, NamesFromTheVariablesPassOnly) {
    load("^defCompiler(gcc -O2); ^defEditor(/opt/q/quillet);", false);
    std::string status = window.status();
    EXPECT_NE(status.find("Use Compiler -> gcc -O2\n"), std::string::npos) << status;
    EXPECT_NE(status.find("Use Editor -> /opt/q/quillet\n"), std::string::npos) << status;
    window.reset();
    testMake(); // the make pass leaves them alone
    EXPECT_EQ(window.status().find("Use Compiler"), std::string::npos);
}

TEST_F(BuildTest, NamesLongerThanTheirFieldsFailTheDirective) {
    struct Case {
        std::string directive;
        std::size_t length;
        bool fails;
    };
    const Case cases[] = {{"defCompiler", 79, false}, {"defCompiler", 80, true},
                          {"defEditor", 259, false},  {"defEditor", 260, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.directive + " " + std::to_string(c.length));
        window.reset();
        load("^" + c.directive + "(" + std::string(c.length, 'n') + ");", false);
        EXPECT_EQ(window.status().find("STOP - KEDGE") != std::string::npos, c.fails)
            << window.status();
    }
}

TEST_F(BuildTest, TheAnnouncementTriesTheVariableService) {
    load("^vars{ x = 1; }", false);
    const std::string status = window.status();
    for (const char* line :
         {"KEDGE DLL Version V1.00.01.A.6F\n", "\t^defEditor(<Quillet installed path>){}\n",
          "NOTE:- Allocating two additional memory buffers\n",
          "rem this is a test message\n... kedge initialised\n"})
        EXPECT_NE(status.find(line), std::string::npos) << line;
    EXPECT_EQ(testMake(), "");
    EXPECT_EQ(window.status().find("STOP"), std::string::npos);
}

TEST_F(BuildTest, UnknownDirectivesAreSkippedInEveryPass) {
    load("^other(x){ y; } ^out{ ok\n}");
    EXPECT_EQ(testMake(), "ok\n");
    engine->getfiles(anvil::FilesMode::All);
    EXPECT_EQ(window.status().find("STOP"), std::string::npos) << window.status();
}

// Without a list window the messages go to the status output, as the window would list them.
TEST_F(BuildTest, WithoutWindowsTheMessagesGoToTheStatus) {
    load("^out{ echo 'z.c:3:4: error: last'\n echo 'a.c:1:2: warning: first'\n"
         " echo 'z.c:1:1: note: also'\n exit 1\n}");
    window.reset();
    engine->make(anvil::MakeMode::Update);
    const std::string status = window.status();
    std::size_t a = status.find("\na.c:1:2: warning: first\n");
    std::size_t z = status.find("z.c:3:4: error: last\nz.c:1:1: note: also\n");
    ASSERT_NE(a, std::string::npos) << status;
    EXPECT_GT(z, a);
}

} // namespace
