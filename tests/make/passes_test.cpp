// The passes on small make files in a temporary folder with exact file times: what each writes.
#include "engine_fixture.h"

#include "make/stop_text.h"
#include "platform/paths.h"

#include <gtest/gtest.h>

namespace {

using anvil::FilesMode;
using anvil::MakeMode;
using make_testing::EngineTest;

// Tests the make engine's passes on small make files written into a temporary folder with exact
// file times. Most tests use the fixture: file() writes a dated file, load() reads make text, and
// testMake() runs a test make and returns the command text it wrote, which is checked together
// with the status lines the recorder window kept. Some tests build their own MakeEngine around a
// RecorderWindow so that they can give it a run path. They all keep the same order of calls: load
// the text, run getvars, reset the window, then make or collect files.
class PassesTest : public EngineTest {
protected:
    std::string at(const std::string& name) const { return dir.file(name); }
    // The File entries a files pass collected, as "path stamp" lines.
    std::string collected() {
        std::string out;
        // Indices come in the order the files pass collected them. Stamps are in nanoseconds, so a
        // file dated T+1 shows (T+1)*1000000000, and a listed file that does not exist shows 0.
        for (std::uint32_t i : engine->workArea().files()) {
            const anvil::Entry& e = engine->workArea().at(i);
            out += std::string(e.valueText()) + " " + std::to_string(e.stamp) + "\n";
        }
        return out;
    }
};

constexpr long long T = 1700000000; // a base time for the files; later means newer

TEST_F(PassesTest, VariablesPassBuildsEntriesAndMenus) {
    // Even text with no directives gets a DefaultPath status line.
    ASSERT_TRUE(load("just text, no directives", false));
    EXPECT_EQ(window.status(), "DefaultPath -> " + dir.path() + "\n");
    EXPECT_EQ(engine->workArea().count(), 3u);

    // reset() clears what the window recorded, so each expected status below covers only the next
    // load.
    window.reset();
    load("^vars{ a = 1; } ^actions{ b = 2; }\n"
         "^menu(1, Build){ (11, Debug, 1); (12, Trace, 0); }\n"
         "^radiomenu(2, Mode){ (20, Fast, 1); (21, Small, 0); (22, Safe, 0); }\n"
         "^menudefault{ (21, 1); (12, 1); (99, 1); }\n",
         false);
    // Menudefault lines are reported in their text order, and id 99 is reported as well although
    // no menu has an item 99.
    EXPECT_EQ(window.status(), "DefaultPath -> " + dir.path() +
                                   "\n"
                                   "Getting Vars...\n"
                                   "Getting Actions...\n"
                                   "Create Menu -> Build\n"
                                   "Create Menu -> Mode\n"
                                   "Set Menu Item -> 21 = TRUE\n"
                                   "Set Menu Item -> 12 = TRUE\n"
                                   "Set Menu Item -> 99 = TRUE\n");
    EXPECT_TRUE(engine->menusDefined());
    std::vector<anvil::UserMenu> menus = engine->userMenus();
    ASSERT_EQ(menus.size(), 2u);
    EXPECT_EQ(menus[0].title, "Build");
    EXPECT_FALSE(menus[0].radio);
    // Trace was declared 0; the menudefault pair (12, 1) turned it on.
    EXPECT_EQ(menus[0].items[1].text, "Trace");
    EXPECT_EQ(menus[0].items[1].state, 1);
    // A radio menu keeps exactly the chosen item checked.
    EXPECT_TRUE(menus[1].radio);
    // Mode was declared with Fast checked; menudefault (21, 1) moves the check to Small, which
    // gives {0, 1, 0}.
    std::vector<int> states;
    for (const auto& item : menus[1].items)
        states.push_back(item.state);
    EXPECT_EQ(states, (std::vector<int>{0, 1, 0}));
    EXPECT_GE(window.menuRebuilds, 1);
}

TEST_F(PassesTest, MenuStatesFollowTheRadioRules) {
    load("^menu(1, Build){ (11, Debug, 1); (12, Trace, 0); }\n"
         "^radiomenu(2, Mode){ (20, Fast, 1); (21, Small, 0); }\n");
    EXPECT_TRUE(engine->setMenuState(12, 1));
    EXPECT_EQ(engine->menuState(12), 1);
    // In a check menu, setting one item leaves the others as they were.
    EXPECT_EQ(engine->menuState(11), 1);
    EXPECT_TRUE(engine->setMenuState(21, 0)); // the given state is ignored in a radio menu
    EXPECT_EQ(engine->menuState(21), 1);
    EXPECT_EQ(engine->menuState(20), 0);
    EXPECT_TRUE(engine->setMenuState(2, 1)); // a radio header's id clears every item
    EXPECT_EQ(engine->menuState(20) + engine->menuState(21), 0);
    EXPECT_TRUE(engine->setMenuState(1, 1)); // a check header given 1 becomes a radio menu
    EXPECT_TRUE(engine->userMenus()[0].radio);
    // An id that matches no menu or item is refused.
    EXPECT_FALSE(engine->setMenuState(77, 1));
}

TEST_F(PassesTest, BuiltInVariablesAndTheDefaultPath) {
    load("^out{ $_here|$_defpath|$_runpath; }");
    // $_here is the last name of the default path, the part after its final slash.
    std::string base = dir.path().substr(dir.path().rfind('/') + 1);
    EXPECT_EQ(testMake(), base + "|" + dir.path() + "|/run/here");
    // A make file named without a full path takes the current folder.
    engine->loadText("^out{ $_defpath; }", "project.mak");
    // getvars must run after every loadText and before a make, or the new text's variables are not
    // there.
    engine->getvars();
    char cwd[4096];
    ASSERT_TRUE(::getcwd(cwd, sizeof cwd));
    EXPECT_EQ(testMake(), cwd);
}

// Folder names and environment values come from the system: they are text as they stand and
// are never read again as make language (a quote, a '$' or a '^' in them means nothing).
TEST(BuiltInPaths, AreTextNeverMakeLanguage) {
    ::setenv("ANVIL_TEST_ODD", "a\"b $c ^getenv(HOME);", 1);
    // Each name holds something the make language would act on: a quote, a '$', a '^' directive,
    // or a line end with indentation.
    const char* names[] = {"r\"x", "my\"dir", "my$dir", "my^getenv(HOME);dir", "two\n  lines",
                           "plain"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        make_testing::RecorderWindow window;
        anvil::EngineConfig config;
        config.areaSize = 1u << 20;
        config.runPath = std::string("/start/") + name;
        anvil::MakeEngine engine(window, config);
        const std::string folder = std::string("/project/") + name;
        engine.loadText("^vars{ all = [$_runpath|$_defpath|$_here]; }\n"
                        "^msg(v, $all, 0);\n^msg(e, ^getenv(ANVIL_TEST_ODD);, 0);",
                        folder + "/p.mak");
        engine.getvars();
        window.reset();
        engine.make(MakeMode::Test);
        // A ^msg with 0 writes "caption:- text" with no line end, so the second message follows
        // the first on the same line. The environment value is shown exactly as it was set.
        EXPECT_EQ(window.status(), "START ***** -> MakeMake ** Test ->MAKE NONE **\n"
                                   "v:- [" + config.runPath + "|" + folder + "|" + name +
                                       "]e:- a\"b $c ^getenv(HOME);");
        EXPECT_FALSE(engine.aborted());
    }
    ::unsetenv("ANVIL_TEST_ODD");
}

TEST_F(PassesTest, TargetIsRebuiltOnlyForAStrictlyNewerDependency) {
    file("app", T);
    file("a.o", T - 10);
    std::string b = file("b.o", T);
    load("^make(app, link $[all] -o $[out]\n, 0){ a.o; b.o; }");
    // a.o is older and b.o has the same time as app; equal times do not count as newer, so nothing
    // is made.
    EXPECT_EQ(testMake(), "");
    EXPECT_EQ(window.status(), "START ***** -> MakeMake ** Test ->MAKE NONE **\n"
                               "Make        -> app      ...is up to date\n");
    make_testing::setTime(b, T, 1); // one nanosecond newer
    EXPECT_EQ(testMake(), "link a.o b.o -o app\n");
    EXPECT_EQ(window.status(), "START ***** -> MakeMake ** Test ->MAKE NONE **\n"
                               "Make        -> app      ...make\n");
}

TEST_F(PassesTest, MissingTargetForceAndChainedTargets) {
    file("x.o", T);
    file("lib.a", T - 5);
    file("app", T + 100); // newer than lib.a, yet lib.a is rebuilt first
    file("old.c", T - 100);
    load("^make(lib.a, ar lib.a\n, 0){ x.o; }\n"
         "^make(app, link app\n, 0){ lib.a; }\n"
         "^make(new.o, cc new\n, 0){ old.c; }\n"
         "^make(forced, always\n, 1){ old.c; }\n");
    // x.o (T) is newer than lib.a (T-5), so lib.a is rebuilt. app is then rebuilt even though its
    // own time is T+100, because a dependency it names was just made. new.o does not exist and is
    // made. forced has 1 as its last argument and is always made.
    EXPECT_EQ(testMake(), "ar lib.a\nlink app\ncc new\nalways\n");
}

TEST_F(PassesTest, MissingDependencyStopsUnlessMakeAll) {
    file("t", T);
    load("^out{ echo before\n}\n^make(t, cc\n, 1){ gone.c; }\n^out{ echo after\n}\n");
    // The first out runs, the missing gone.c stops the pass at t, and the second out is never
    // reached.
    EXPECT_EQ(testMake(), "echo before\n");
    EXPECT_EQ(window.status(), "START ***** -> MakeMake ** Test ->MAKE NONE **\n"
                               "Make        -> t" +
                                   anvil::stopText("file not found", at("gone.c").c_str()));
    EXPECT_EQ(window.alarms, std::vector<anvil::Alarm>{anvil::Alarm::Error});
    EXPECT_TRUE(engine->aborted());
    EXPECT_EQ(window.runsStarted, 0);
}

// Only Make All sets MAKE ALL: a Test Make or Make after it is strict again, and under -T every
// make is a test of what that make would do.
TEST_F(PassesTest, OnlyMakeAllToleratesMissingDependencies) {
    file("t", T);
    load("^make(t, echo ran\n, 1){ gone.c; }\n");
    // Each case gives the -T option and a series of makes, each paired with whether it should stop
    // at the missing gone.c. Every Make All in these series is tolerant, and every other make in
    // them stops.
    const std::pair<bool, std::vector<std::pair<MakeMode, bool>>> cases[] = {
        {false, {{MakeMode::All, false}, {MakeMode::Test, true}}},
        {false, {{MakeMode::All, false}, {MakeMode::Update, true}}},
        {false, {{MakeMode::Test, true}, {MakeMode::All, false}, {MakeMode::Test, true}}},
        {true, {{MakeMode::All, false}, {MakeMode::Test, true}, {MakeMode::Update, true}}},
    };
    for (const auto& [testOption, steps] : cases) {
        anvil::RunOptions options;
        options.testMode = testOption;
        engine->setOptions(options);
        for (std::size_t i = 0; i < steps.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "-T " << testOption << ", step " << i);
            window.reset();
            engine->make(steps[i].first);
            // A make counts as a test when -T is set or when the mode itself is Test.
            bool testMake = testOption || steps[i].first == MakeMode::Test;
            const char* start = testMake ? "START ***** -> MakeMake ** Test ->MAKE NONE **"
                                : steps[i].first == MakeMode::All
                                    ? "START ***** -> MakeMake ** MAKE ALL **"
                                    : "START ***** -> MakeMake ** MAKE UPDATE **";
            EXPECT_EQ(window.status().rfind(start, 0), 0u) << window.status();
            EXPECT_EQ(window.status().find("STOP - file not found") != std::string::npos,
                      steps[i].second)
                << window.status();
            // A stopped make writes nothing. A test make writes only the command line. A real make
            // writes the command and then its output.
            EXPECT_EQ(window.results(), steps[i].second ? ""
                                        : testMake          ? "echo ran\n"
                                                            : "echo ran\nran\n")
                << "a test make shows the command, a make runs it";
        }
    }
}

TEST_F(PassesTest, FileopCopiesWhatIsMissingOrOlder) {
    file("a.h", T);
    file("b.h", T);
    file("c.h", T);
    file("out/a.h", T + 1);
    file("out/b.h", T - 1);
    load("^fileop(out, cp $[src] $[out] # $[all]\n, 0){ a.h; b.h; c.h; }");
    std::string out = at("out");
    // a.h is skipped because out/a.h is newer. b.h is older in out and c.h is missing there, so
    // both are copied. $[all] lists the dependencies up to and including the current one.
    EXPECT_EQ(testMake(), "cp b.h " + out + " # a.h b.h\ncp c.h " + out + " # a.h b.h c.h\n");
    EXPECT_EQ(window.status(), "START ***** -> MakeMake ** Test ->MAKE NONE **\n"
                               "FileOp      -> " +
                                   out + "\nb.h\nc.h\nEnd\n");
    // With 1 as the last argument the copy happens even though out/a.h is newer.
    load("^fileop(out, cp $[src]\n, 1){ a.h; }");
    EXPECT_EQ(testMake(), "cp a.h\n");
}

TEST_F(PassesTest, WorkpathLinesAreQuotedAndEndTheRunOnFailure) {
    load("^workpath(src); ^workpath(..); ^workpath(it's here); ^workpath(/); ^filepath(x);\n"
         "^out{ pwd\n}");
    // Each work path becomes a cd line in single quotes, and an embedded quote is written as '\''.
    // A filepath gets a Directory status line but no cd line.
    EXPECT_EQ(testMake(), "cd '" + at("src") + "' || exit 1\n" + "cd '" + dir.path() +
                              "' || exit 1\n" + "cd '" + dir.path() +
                              "/it'\\''s here' || exit 1\n" + "cd '/' || exit 1\npwd\n");
    EXPECT_EQ(window.status(), "START ***** -> MakeMake ** Test ->MAKE NONE **\n"
                               "Directory   -> " +
                                   at("src") + "\nDirectory   -> " + dir.path() +
                                   "\nDirectory   -> " + dir.path() +
                                   "/it's here\nDirectory   -> /\nDirectory   -> /x\n");
    // A text that ends without a line end continues on the next text's line, but never on a
    // cd line: glued to a command it would not change the folder.
    load("^out{echo glued}^workpath(.);^out{pwd\n}");
    EXPECT_EQ(testMake(), "echo glued\ncd '" + dir.path() + "' || exit 1\npwd\n");
    // A work path that ends in a slash is rejected and stops the make.
    load("^workpath(src/);");
    testMake();
    EXPECT_EQ(window.status().substr(window.status().find("\nSTOP")),
              "\nSTOP - invalid workpath-> src/\n");
    // A relative filepath resolves without a stop.
    load("^filepath(..);");
    testMake();
    EXPECT_EQ(window.status().find("STOP"), std::string::npos);
}

// A folder name from the system that the shell would act on even inside double quotes stops
// the make before it reaches a command, wherever the make text puts it; elsewhere (a status
// line, a work path, whose cd line is quoted) it is harmless and kept.
TEST(UnsafeFolderNames, StopTheMakeBeforeTheyReachACommand) {
    // Each of these characters is tried inside a folder name between an 'a' and a 'b'.
    const std::string unsafe[] = {"`", "$", "\\", "\"", "'", ";", "&", "|", "<",
                                  ">", "(", ")", "\n", "\t", "\x01", "\x7f"};
    for (const std::string& c : unsafe) {
        const std::string name = "a" + c + "b";
        const std::string runPath = "/start/" + name, folder = "/project/" + name;
        // Each text, the make file's folder, and the path its STOP names (empty: no STOP).
        const std::string sub = folder + "/sub";
        struct Case {
            std::string text, makeFolder, stops;
        };
        // The fileop case loads from the sub folder, so "../out" names the default path's parent
        // plus out. The msg case uses the unsafe name only in a status line and in a work path.
        const Case cases[] = {
            {"^out{ echo $_runpath/x\n}", folder, runPath},
            {"^run(x, echo $[here]\n){ }", folder, runPath},
            {"^out{ ls $_defpath\n}", folder, folder},
            {"^out{ ls $_here\n}", folder, name},
            {"^vars{ t = $_defpath/t; } ^run(x, echo $[all]\n){ $t; }", folder, folder},
            // The fileop folder resolved against the work path holds no longer the whole
            // default path, but still the unsafe name.
            {"^fileop(../out, cp $[src] $[out]\n, 1){ x.h; }", sub, folder + "/out"},
            {"^msg(m, $_runpath, 0); ^workpath($_defpath); ^out{ echo fine\n}", folder, ""},
        };
        for (const auto& [text, makeFolder, stops] : cases) {
            SCOPED_TRACE(testing::PrintToString(name) + " " + text);
            make_testing::RecorderWindow window;
            anvil::EngineConfig config;
            config.areaSize = 1u << 20;
            config.runPath = runPath;
            anvil::MakeEngine engine(window, config);
            engine.loadText(text, makeFolder + "/p.mak");
            engine.getvars();
            window.reset();
            engine.make(MakeMode::Test);
            // Only the last case goes through; its cd line quotes the folder as
            // platform::shellQuote does.
            if (stops.empty()) {
                EXPECT_EQ(window.results(), "cd " + platform::shellQuote(folder) +
                                                " || exit 1\necho fine\n");
                EXPECT_FALSE(engine.aborted());
            } else {
                // Every other case must stop with the unsafe-name text naming the expected path,
                // run nothing, and abort the make.
                EXPECT_NE(window.status().find(
                              anvil::stopText("folder name unsafe in a command", stops.c_str())),
                          std::string::npos)
                    << window.status();
                EXPECT_EQ(window.results(), "");
                EXPECT_TRUE(engine.aborted());
            }
        }
    }
    // Blanks are allowed: the user quotes them in the command text.
    make_testing::RecorderWindow window;
    anvil::EngineConfig config;
    config.areaSize = 1u << 20;
    config.runPath = "/start/my dir";
    anvil::MakeEngine engine(window, config);
    engine.loadText("^out{ ls '$_runpath' '$_defpath'\n}", "/project/my dir/p.mak");
    engine.getvars();
    engine.make(MakeMode::Test);
    EXPECT_EQ(window.results(), "ls '/start/my dir' '/project/my dir'\n");
}

TEST_F(PassesTest, PathsOfAnyLengthAreKeptWhole) {
    // Two 300-character names give a work path over 600 characters long, which must come back
    // whole in both the cd line and the status line.
    std::string deep(300, 'd');
    load("^workpath(" + deep + "/" + deep + "); ^out{ echo $_defpath\n}");
    std::string full = dir.path() + "/" + deep + "/" + deep;
    EXPECT_EQ(testMake(), "cd '" + full + "' || exit 1\necho " + dir.path() + "\n");
    EXPECT_NE(window.status().find("Directory   -> " + full + "\n"), std::string::npos);
}

TEST_F(PassesTest, RunListsItsDependenciesWithoutCheckingThem) {
    load("^run(report, show $[out]: $[all] / $*.c\n){ a.c; nothing.h; b.c; }");
    // nothing.h does not exist and yet nothing stops. $[all] lists every dependency, while $*.c
    // gives only those ending in .c.
    EXPECT_EQ(testMake(), "show report: a.c nothing.h b.c / a.c b.c\n");
    EXPECT_EQ(window.status(), "START ***** -> MakeMake ** Test ->MAKE NONE **\n"
                               "Run to make -> report\n");
}

TEST_F(PassesTest, MessagesGoToTheStatusOrToABox) {
    // The surrounding quotes are taken off "a,b", so the comma stays part of the text. The 1 in
    // the second msg sends it to an Ok box with the information style.
    load("^msg(Note, \"a,b\", 0); ^msg(Caption, Text, 1);");
    testMake();
    EXPECT_EQ(window.status(), "START ***** -> MakeMake ** Test ->MAKE NONE **\nNote:- a,b");
    ASSERT_EQ(window.boxes.size(), 1u);
    EXPECT_EQ(window.boxes[0].text, "Text");
    EXPECT_EQ(window.boxes[0].caption, "Caption");
    EXPECT_EQ(window.boxes[0].style, anvil::mb::Ok | anvil::mb::Information);
}

TEST_F(PassesTest, OutSeesVariablesButNotActions) {
    load("^vars{ v = var; } ^actions{ act = action; }\n^out{ $v\n} ^out{ $act\n}");
    // Actions are not variables for an out. The first out runs, and the second stops at $act.
    EXPECT_EQ(testMake(), "var\n");
    EXPECT_NE(window.status().find("STOP - variable not found-> $act"), std::string::npos);
}

TEST_F(PassesTest, EmptyMakeTextEndsTheBusyStateWithoutAPass) {
    // With no make text loaded, the engine still reports busy and then idle, and it writes no
    // status at all.
    engine->make(MakeMode::Update);
    EXPECT_EQ(window.busyChanges, (std::vector<bool>{true, false}));
    EXPECT_EQ(window.status(), "");
    EXPECT_FALSE(engine->busy());
}

TEST_F(PassesTest, ProjectFilesArePrecededByIncludeAndVariablesFiles) {
    std::string inc = file("inc.mak", T, "^vars{ a = include; }");
    std::string vars = file("vars.mak", T, "^vars{ a = variables; b = variables; }");
    std::string mk = file("project.mak", T,
                          "^vars{ a = make; b = make; c = make; }\n"
                          "^out{ $a $b $c\n}");
    // The include file is read first, then the variables file, then the project file.
    ASSERT_TRUE(engine->loadProject(mk, inc, vars));
    EXPECT_EQ(window.status(),
              "Include -> " + inc + "\nVariables -> " + vars + "\nOpening -> " + mk + "\n");
    engine->getvars();
    // The first definition of a name wins. a keeps the include file's value, b the variables
    // file's, and only c comes from the project.
    EXPECT_EQ(testMake(), "include variables make\n");

    std::string more = file("more.mak", T, "^out{ appended\n}");
    window.reset();
    // An appended file's text comes after everything loaded so far, so its out runs last.
    ASSERT_TRUE(engine->appendFile(more));
    EXPECT_EQ(window.status(), "Appending -> " + more + "\n");
    engine->getvars();
    EXPECT_EQ(testMake(), "include variables make\nappended\n");

    // A make file that cannot be opened returns false and shows a box captioned with its path.
    EXPECT_FALSE(engine->loadProject(at("missing.mak")));
    ASSERT_EQ(window.boxes.size(), 1u);
    EXPECT_EQ(window.boxes[0].caption, at("missing.mak"));
}

TEST_F(PassesTest, FilesPassCollectsSourcesOrEverything) {
    file("a.c", T + 1);
    file("b.c", T + 2);
    file("app", T + 3);
    file("lib/z.h", T + 4);
    load("^projectname(tool); ^archive(save);\n"
         "^make(a.o, cc\n, 0){ a.c; lib/z.h; }\n"
         "^make(b.o, cc\n, 0){ b.c; lib/z.h; }\n"
         "^make(app, link\n, 0){ a.o; b.o; }\n"
         "^files{ notes.txt; a.c; }\n");
    // The archive path is the backup path joined with the ^archive name.
    engine->setBackupPath("/media/backup");
    ASSERT_TRUE(engine->getfiles(FilesMode::Source));
    // Source mode collects the dependencies of each make in text order and lists lib/z.h only
    // once. It skips targets, and it adds the ^files names, with the missing notes.txt stamped 0.
    EXPECT_EQ(collected(), at("a.c") + " " + std::to_string((T + 1) * 1000000000) + "\n" +
                               at("lib/z.h") + " " + std::to_string((T + 4) * 1000000000) + "\n" +
                               at("b.c") + " " + std::to_string((T + 2) * 1000000000) + "\n" +
                               at("notes.txt") + " 0\n");
    EXPECT_EQ(engine->projectName(), "tool");
    EXPECT_EQ(engine->archivePath(), "/media/backup/save");
    EXPECT_EQ(window.status(), "Project named as-> tool\n"
                               "Archive to-> /media/backup/save\n"
                               "Found Make  -> " +
                                   at("a.o") + "\nFound Make  -> " + at("b.o") +
                                   "\nFound Make  -> " + at("app") + "\nFound Files ->\n");

    ASSERT_TRUE(engine->getfiles(FilesMode::All)); // the previous collection is replaced
    std::string all;
    for (std::uint32_t i : engine->workArea().files())
        all += std::string(engine->workArea().at(i).valueText().substr(dir.path().size())) + " ";
    // All mode also keeps the targets, each placed before its own dependencies, and still lists
    // lib/z.h and a.c only once.
    EXPECT_EQ(all, "/a.o /a.c /lib/z.h /b.o /b.c /app /notes.txt ");
    // findFile matches a bare file name against the collected paths and reports a miss as a
    // warning.
    EXPECT_EQ(engine->findFile("z.h"), at("lib/z.h"));
    EXPECT_NE(window.status().find("Found -> " + at("lib/z.h") + " \n"), std::string::npos);
    EXPECT_EQ(engine->findFile("y.h"), "");
    EXPECT_NE(window.status().find("Warning - FindFile-> y.h not found.\n"), std::string::npos);
    // discardFiles empties the collection.
    ASSERT_TRUE(engine->discardFiles());
    EXPECT_TRUE(engine->workArea().files().empty());
}

TEST_F(PassesTest, ProjectRootMustBeAFullPathWhenCollecting) {
    file("src/a.c", T);
    // The work path src changes where a.c is looked for, so src/a.c is collected.
    load("^projectroot(" + dir.path() + "); ^workpath(src); ^files{ a.c; }");
    ASSERT_TRUE(engine->getfiles(FilesMode::All));
    EXPECT_TRUE(engine->projectRootDefined());
    EXPECT_EQ(engine->projectRoot(), dir.path());
    EXPECT_EQ(collected(), at("src/a.c") + " " + std::to_string(T * 1000000000) + "\n");

    // A root that is not a full path stops the files pass with only the STOP line.
    load("^projectroot(src); ^files{ a.c; }");
    engine->getfiles(FilesMode::All);
    EXPECT_FALSE(engine->projectRootDefined()); // nothing left from the earlier text
    EXPECT_EQ(window.status(), "\nSTOP - projectroot-> src must be a full path description\n");
    // In the make pass the same directive only changes the work path.
    load("^projectroot(src); ^out{ $_defpath\n}");
    testMake();
    EXPECT_EQ(window.status().find("STOP"), std::string::npos);
}

TEST_F(PassesTest, DependencyQueryListsDirectTargetsSorted) {
    load("^menu(1, Opts){ (5, Extra, 0); }\n"
         "^make(zeta.o, x, 0){ common.h; zeta.c; common.h; }\n"
         "^make(alpha.o, x, 0){ alpha.c; Common.H; }\n"
         "^make(mid.o, x, 0){ common.h; }\n"
         "^make(app, x, 0){ alpha.o; }\n"
         "^make(extra.o, x, 0){ ^get(5, common.h, none.h); }\n");
    // Only targets that list the file directly are answered, so app, which depends on alpha.o, is
    // left out. alpha.o matches through Common.H, so the comparison ignores case. zeta.o names
    // common.h twice but is answered once.
    std::optional<std::vector<std::string>> found = engine->queryDependencies(at("common.h"));
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, (std::vector<std::string>{at("alpha.o"), at("mid.o"), at("zeta.o")}));
    // The status shows the matches in text order, while the returned list is sorted.
    EXPECT_EQ(window.status(), "Seeking for " + at("common.h") + " \nFound   -> " + at("zeta.o") +
                                   "\nFound   -> " + at("alpha.o") + "\nFound   -> " + at("mid.o") +
                                   "\n");
    engine->setItemState(5, 1); // the answer follows the user menus
    // With item 5 set, ^get chooses common.h instead of none.h, which adds extra.o to the answer.
    EXPECT_EQ(engine->queryDependencies(at("common.h"))->size(), 4u);
    EXPECT_TRUE(engine->queryDependencies("common.h")->empty()); // not a full path
    // A query leaves no collected files behind in the work area.
    EXPECT_TRUE(engine->workArea().files().empty());
}

} // namespace
