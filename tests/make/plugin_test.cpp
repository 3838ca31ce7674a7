// The plug-in hook, driven by a fake plug-in: directive offers, the announcement, the host
// services.
#include "engine_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

using anvil::FilesMode;
using anvil::MakeMode;
using make_testing::EngineTest;

// What the fake plug-in does when offered a directive; set by each test.
std::function<int(KedgeHostServices*, const char*, int)> pluginFunc;
// The fake's behaviour lives in globals because the extern "C" entry points below cannot capture
// state. TearDown clears them so no test sees another's behaviour.
std::function<void(KedgeShareDescriptor*, int)> pluginErrors;

// With no behaviour set, every offered directive answers 0.
extern "C" int32_t fakeFunc(KedgeHostServices* services, const char* text, int32_t pass) {
    return pluginFunc ? pluginFunc(services, text, pass) : 0;
}
// The first argument is ignored. Only the shared output and the failed flag reach the test's hook.
extern "C" void fakeErrors(uintptr_t, KedgeShareDescriptor* output, int32_t failed) {
    if (pluginErrors) pluginErrors(output, failed);
}

// text points at the directive's '^', so scanning starts at index 1 and runs over letters and
// digits. For "^build(x);" n stops at 6 and the result is "build". The cast keeps isalnum away
// from negative char values.
std::string directiveName(const char* text) {
    std::size_t n = 1;
    while (std::isalnum(static_cast<unsigned char>(text[n])))
        ++n;
    return std::string(text + 1, n - 1);
}

class PluginTest : public EngineTest {
protected:
    // Only the func and errors entries are linked, and this happens before each test loads any
    // text.
    void SetUp() override {
        anvil::PluginEntries entries;
        entries.func = &fakeFunc;
        entries.errors = &fakeErrors;
        engine->linkPlugin(entries);
    }
    void TearDown() override {
        pluginFunc = nullptr;
        pluginErrors = nullptr;
    }
    // Records every offer as "name/pass".
    void recordOffers() {
        // The announcement is recorded without a name, because its text is the whole make text
        // rather than one directive.
        pluginFunc = [this](KedgeHostServices*, const char* text, int pass) {
            offers.push_back(pass == KEDGE_ANNOUNCE
                                 ? "announce"
                                 : directiveName(text) + "/" + std::to_string(pass));
            return 0;
        };
    }
    std::vector<std::string> offers;
};

TEST_F(PluginTest, UnknownDirectivesAreOfferedWithThePassNumber) {
    recordOffers();
    // Only the unknown ^build is offered while loading, as pass 1. ^workpath is known, and
    // ^nested, inside an ^out block, is not offered until the make pass. The announcement follows
    // the loading pass.
    load("^build(x); ^out{ x ^nested(1); } ^workpath(.);");
    EXPECT_EQ(offers, (std::vector<std::string>{"build/1", "announce"}));
    offers.clear();
    testMake();
    EXPECT_EQ(offers, (std::vector<std::string>{"build/2", "nested/2"}));
    offers.clear();
    engine->getfiles(FilesMode::All);
    engine->queryDependencies("/x");
    // getfiles offers ^build as pass 3 and queryDependencies as pass 4, without ^nested.
    EXPECT_EQ(offers, (std::vector<std::string>{"build/3", "build/4"}));
}

TEST_F(PluginTest, TheAnnouncementComesOnlyAfterAPassWithoutStop) {
    const char* announced = nullptr;
    pluginFunc = [&](KedgeHostServices*, const char* text, int pass) {
        if (pass == KEDGE_ANNOUNCE) announced = text;
        return 0;
    };
    load("^vars{ a = 1; }");
    // The announcement passes the engine's own make text buffer, not a copy.
    EXPECT_EQ(announced, engine->makeText().data());
    announced = nullptr;
    // The unterminated block stops the pass, so the plug-in hears no announcement.
    load("^vars{ a = ");
    EXPECT_EQ(announced, nullptr);
}

// Esc pressed as the variables pass ends (here: while the plug-in hears the announcement)
// cancels the automatic make instead of being cleared by the make pass's start.
TEST_F(PluginTest, InterruptionAtTheEndOfTheVariablesPassCancelsTheAutomaticMake) {
    pluginFunc = [this](KedgeHostServices*, const char*, int pass) {
        if (pass == KEDGE_ANNOUNCE) engine->interrupt();
        return 0;
    };
    anvil::RunOptions options;
    options.testMode = true;
    // autoMake has the load start a make by itself. The interruption must cancel it, so no results
    // appear and no "START *****" line is written.
    options.autoMake = true;
    engine->setOptions(options);
    load("^out{ made\n}", false);
    EXPECT_TRUE(engine->aborted());
    EXPECT_EQ(window.results(), "");
    EXPECT_EQ(window.status().find("START *****"), std::string::npos) << window.status();
}

TEST_F(PluginTest, ResultIsUsedAsTheKeywordCode) {
    pluginFunc = [](KedgeHostServices*, const char* text, int) {
        // The plug-in's answer replaces the directive's keyword. ^myout returning kOut makes its
        // block output, while ^other's 99 adds nothing to the result.
        return directiveName(text) == "myout" ? anvil::kOut : 99;
    };
    load("^myout{ hello\n} ^other(x);");
    EXPECT_EQ(testMake(), "hello\n");
}

TEST_F(PluginTest, ArgumentAndTextServices) {
    file("src/x.c", 1000);
    std::vector<std::string> seen;
    pluginFunc = [&](KedgeHostServices* s, const char* text, int pass) {
        if (pass != anvil::kMakemake) return 0;
        KedgeArgumentRequest r{};
        r.text = text;
        // Index 0 with resolveFlag set gives the first argument as a full path under the work
        // folder. Index 1 unresolved gives the quoted argument without its quotes.
        r.index = 0;
        r.resolveFlag = 1;
        s->getArgument(&r);
        seen.push_back(std::string(r.value, r.valueLength));
        r.index = 1;
        r.resolveFlag = 0;
        s->getArgument(&r);
        seen.push_back(r.value);
        // With blockFlag set, indexes count block items, and itemCount is 2 for "src/x.c; y.c; z",
        // whose trailing z has no ';'.
        r.blockFlag = 1;
        for (int i = 0; i < 3; ++i) {
            r.index = i;
            s->getArgument(&r);
            seen.push_back(std::string(r.value) + "#" + std::to_string(r.itemCount));
        }
        char* mark = nullptr;
        s->mark(&mark);
        // Only 2 bytes of "abc" are appended, and the text stays at the mark, so this records
        // "ab".
        char* at = s->append(mark, "abc", 2);
        seen.push_back(at == mark ? std::string(at) : "moved");
        s->release(mark);
        s->print("from plug-in\n");
        int32_t length = 0;
        // "name_1+x" stops at '+', giving 6.
        s->identifierLength("name_1+x", &length);
        seen.push_back(std::to_string(length));
        char* part = nullptr;
        // Asking for part 2 of "/p/src/a.c;" is expected to give "/p/src". pathClass of "../a" is
        // expected to give 2.
        s->pathPart("/p/src/a.c;", &part, &length, 2);
        seen.push_back(std::string(part, length));
        int32_t cls = -1;
        s->pathClass("../a", &cls);
        seen.push_back(std::to_string(cls));
        char* changed = nullptr;
        // With no base given, "src" is made a full path under the work folder.
        s->changePath(nullptr, "src", &changed);
        seen.push_back(changed);
        return 0;
    };
    load("^workpath(.); ^build(out.o, \"two words\"){ src/x.c; y.c; z }");
    testMake();
    EXPECT_EQ(seen, (std::vector<std::string>{dir.file("out.o"), "two words", "src/x.c#2", "y.c#2",
                                              "#2", // beyond the last item: empty
                                              "ab", "6", "/p/src", "2", dir.file("src")}));
    EXPECT_NE(window.status().find("from plug-in\n"), std::string::npos);
}

// Block items are found from where the last one asked for was, so the items of a long block
// asked for in turn cost one walk; asked for in any order they are still the right ones.
TEST_F(PluginTest, BlockItemsInAnyOrder) {
    // The order walks forward, steps back, repeats indexes, and asks for 5, one past the last
    // item, which gives "" with the count still 5.
    const std::vector<int> order = {0, 1, 2, 3, 4, 2, 0, 4, 5, 3, 1, 1};
    std::vector<std::string> seen;
    pluginFunc = [&](KedgeHostServices* s, const char* text, int pass) {
        if (pass != anvil::kMakemake) return 0;
        for (int index : order) {
            KedgeArgumentRequest r{};
            r.text = text;
            r.index = index;
            r.blockFlag = 1;
            s->getArgument(&r);
            seen.push_back(std::string(r.value, r.valueLength) + "#" + std::to_string(r.itemCount));
            // Each value is released before the next request.
            s->release(r.value);
        }
        return 0;
    };
    // A quoted item keeps its ';' and braces, "c c.c" keeps its inner space, and the newline
    // before d.c starts no extra item.
    load("^build(out){ a.c; \"b;{c}.c\"; c c.c; \n d.c; e.c; }");
    testMake();
    const std::vector<std::string> items = {"a.c", "b;{c}.c", "c c.c", "d.c", "e.c", ""};
    ASSERT_EQ(seen.size(), order.size()) << window.status();
    for (std::size_t i = 0; i < order.size(); ++i) {
        SCOPED_TRACE(order[i]);
        EXPECT_EQ(seen[i], items[static_cast<std::size_t>(order[i])] + "#5");
    }
}

// fail() stops the make pass at the ^build: the first ^out is output, the second is not. The STOP
// line quotes the text that follows the failing directive.
TEST_F(PluginTest, FailRaisesAStopInThePass) {
    pluginFunc = [](KedgeHostServices* s, const char* text, int pass) {
        if (pass == anvil::kMakemake) s->fail("build failed", text);
        return 0;
    };
    load("^out{ first\n} ^build(x); ^out{ second\n}");
    EXPECT_EQ(testMake(), "first\n");
    EXPECT_NE(window.status().find("\nSTOP - build failed-> ^build(x); ^out{ second\x19}\n"),
              std::string::npos);
    EXPECT_TRUE(engine->aborted());
}

// No exception crosses the plug-in's frames: a STOP met inside a service comes back as a
// return, the rest of the call's services do nothing, and the pass ends once it returns.
TEST_F(PluginTest, AStopInsideAServiceWaitsForThePluginToReturn) {
    std::vector<std::string> seen;
    pluginFunc = [&](KedgeHostServices* s, const char* text, int pass) {
        if (pass != anvil::kMakemake) return 0;
        const char* make = std::strstr(text, "^make");
        // The inner ^make stops on the missing gone.c, and dispatch answers 0 instead of throwing.
        seen.push_back(std::to_string(s->dispatch(make, 2)));
        // After the stop, print writes nothing and getArgument leaves value null, as the test's
        // "none" shows.
        s->print("after the stop\n");
        KedgeArgumentRequest r{};
        r.text = text;
        s->getArgument(&r);
        seen.push_back(r.value ? "value" : "none");
        return 0;
    };
    load("^out{ first\n} ^build(x); ^make(t, cc, 0){ gone.c; } ^out{ second\n}");
    EXPECT_EQ(testMake(), "first\n");
    EXPECT_EQ(seen, (std::vector<std::string>{"0", "none"}));
    EXPECT_NE(window.status().find("STOP - file not found-> "), std::string::npos)
        << window.status();
    EXPECT_EQ(window.status().find("after the stop"), std::string::npos);
    EXPECT_TRUE(engine->aborted());
}

TEST_F(PluginTest, DefinitionsMadeDuringTheAnnouncementAreSeenLater) {
    pluginFunc = [](KedgeHostServices* s, const char*, int pass) {
        if (pass == KEDGE_ANNOUNCE) {
            static const char definition[] = "compiler = gcc;\x1A";
            // Kind 1 is a variable definition and answers the length consumed: 15 for "compiler =
            // gcc;". A later ^out then expands $compiler to gcc.
            EXPECT_EQ(s->define(definition, 1), 15);
            EXPECT_EQ(s->define(definition, 7), 7); // other kinds come back unchanged
        }
        return 0;
    };
    load("^vars{ flags = -O2; } ^out{ $compiler $flags\n}");
    EXPECT_EQ(testMake(), "gcc -O2\n");
}

TEST_F(PluginTest, LookupEvaluatesByTheFirstByte) {
    std::vector<std::string> values;
    pluginFunc = [&](KedgeHostServices* s, const char*, int pass) {
        if (pass != anvil::kMakemake) return 0;
        for (const char* name : {"plain", "quoted", "ref", "act", "gone"}) {
            for (int selector : {1, 2}) {
                KedgeVariableRequest r{};
                r.name = name;
                int32_t found = -1;
                // The two selectors differ only for actions: "act" is found with selector 2, and
                // "gone" with neither. ref's "$plain" is expanded, with the quotes removed, to "a
                // b".
                s->lookup(&r, &found, selector);
                values.push_back(found ? std::string(r.value, r.valueLength) : "-");
            }
        }
        KedgeVariableRequest second{};
        second.name = "plain";
        // Index 1 reaches the second definition of plain, "two". Index 0 gave the first.
        second.index = 1;
        int32_t found = 0;
        s->lookup(&second, &found, 1);
        values.push_back(found ? second.value : "-");
        return 0;
    };
    load("^vars{ plain = a \"b\"; quoted = \"q;r\"; ref = $plain; plain = two; }\n"
         "^actions{ act = do it; } ^build(x);");
    testMake();
    // A value starting with a plain byte comes back raw; "$" expands it fully.
    EXPECT_EQ(values, (std::vector<std::string>{"a \"b\"", "a \"b\"", "q;r", "q;r", "a b", "a b",
                                                "-", "do it", "-", "-", "two"}));
}

// A folder name is text for the plug-in too: its first byte chooses nothing.
TEST_F(PluginTest, LookupGivesFolderNamesAsTheyAre) {
    std::string here;
    pluginFunc = [&](KedgeHostServices* s, const char*, int pass) {
        if (pass != anvil::kMakemake) return 0;
        KedgeVariableRequest r{};
        r.name = "_here";
        int32_t found = 0;
        s->lookup(&r, &found, 1);
        if (found) here.assign(r.value, r.valueLength);
        return 0;
    };
    // The make file sits in a folder named with a quote and a '$'. getvars sets _here from that
    // folder before the make pass asks for it.
    engine->loadText("^build(x);", dir.file("\"q$x/p.mak"));
    engine->getvars();
    testMake();
    EXPECT_EQ(here, "\"q$x");
}

TEST_F(PluginTest, DispatchUsesTheKindsOfTheCurrentPass) {
    std::vector<std::size_t> consumed;
    pluginFunc = [&](KedgeHostServices* s, const char* text, int pass) {
        // The plug-in is offered ^build during the getfiles pass and dispatches the ^make that
        // follows, once per kind.
        if (pass == anvil::kGetfiles) {
            // The directive after this one is a make: kind 2 belongs to the make pass only.
            const char* next = std::strstr(text, "^make");
            consumed.push_back(s->dispatch(next, 2));
            consumed.push_back(s->dispatch(next, 12));
        }
        return 0;
    };
    load("^build(x); ^make(t, cc, 0){ a.c; }");
    engine->getfiles(FilesMode::Source);
    ASSERT_EQ(consumed.size(), 2u);
    EXPECT_EQ(consumed[0], consumed[1]); // both report the directive's extent
    // Only the kind-12 dispatch collected files, and the scan itself collects them again:
    // a.c is listed once because duplicates are skipped.
    ASSERT_EQ(engine->workArea().files().size(), 1u);
    // The make target is reported in Status as found during this pass.
    EXPECT_NE(window.status().find("Found Make  -> " + dir.file("t")), std::string::npos);
}

TEST_F(PluginTest, MenuServices) {
    std::vector<std::string> seen;
    pluginFunc = [&](KedgeHostServices* s, const char*, int pass) {
        if (pass != KEDGE_ANNOUNCE) return 0;
        // The plug-in adds menu 30 with items 31 and 32, then sets item 32's state to 1. Item 31
        // is expected to read back 0.
        s->addMenu(30, "Plug", 1);
        s->addMenuItem(31, 30, "One", 1);
        s->addMenuItem(32, 30, "Two", 0);
        s->setMenuState(32, 1);
        int32_t state = -1;
        s->getMenuState(31, &state);
        seen.push_back(std::to_string(state));
        KedgeMenuRequest r{};
        int32_t found = 0;
        r.index = 1;
        // Header index 1 is the plug-in's menu, after the file's own ^menu. It is expected to
        // report "Plug", id 30, its 2 items, and found 1.
        s->menuQuery(&r, KEDGE_MENU_HEADER, &found);
        seen.push_back(std::string(r.text) + " " + std::to_string(r.menuId) + " " +
                       std::to_string(r.count) + " " + std::to_string(found));
        r.menuId = 30;
        r.index = 1;
        s->menuQuery(&r, KEDGE_MENU_ITEM, &found);
        seen.push_back(std::string(r.text) + " " + std::to_string(r.itemId) + " " +
                       std::to_string(r.state) + " " + std::to_string(r.count));
        r.index = 5;
        // Item index 5 is past menu 30's two items, so found is 0.
        s->menuQuery(&r, KEDGE_MENU_ITEM, &found);
        seen.push_back(std::to_string(found));
        return 0;
    };
    load("^menu(1, Own){ (2, Mine, 0); }");
    EXPECT_EQ(seen, (std::vector<std::string>{"0", "Plug 30 2 1", "Two 32 1 2", "0"}));
    EXPECT_TRUE(engine->menusDefined());
    // Both the file's menu and the plug-in's menu are counted.
    ASSERT_EQ(engine->userMenus().size(), 2u);
}

TEST_F(PluginTest, ErrorReportGetsTheResultsAfterARun) {
    std::string handed;
    int failedFlag = -1;
    // The report gets the results text NUL-terminated, with scanOffset 0 and at least one
    // committed byte past the text.
    pluginErrors = [&](KedgeShareDescriptor* output, int failed) {
        handed.assign(output->text, output->length);
        EXPECT_EQ(output->text[output->length], '\0');
        EXPECT_EQ(output->scanOffset, 0u);
        EXPECT_GE(output->committed, output->length + 1);
        failedFlag = failed;
    };
    load("^out{ echo hello\n exit 2\n}");
    engine->make(MakeMode::Update);
    EXPECT_EQ(handed, "echo hello\nhello\nexit 2\n");
    // An update make runs the commands, so the output includes "hello", and the exit status 2
    // makes failed 1.
    EXPECT_EQ(failedFlag, 1);
    handed.clear();
    // A test make runs nothing, so failed is 0.
    engine->make(MakeMode::Test); // a test make reports its generated lines
    EXPECT_EQ(handed, "echo hello\nexit 2\n");
    EXPECT_EQ(failedFlag, 0);
}

// Outside a plug-in call, the services have no effect. dispatch answers 0, fail and print write no
// Status line, and getArgument hands back the request with value left null.
TEST(PluginServices, DoNothingOutsideAPluginCall) {
    make_testing::RecorderWindow window;
    anvil::EngineConfig config;
    config.areaSize = 1 << 20;
    anvil::MakeEngine engine(window, config);
    KedgeHostServices* s = engine.services();
    EXPECT_EQ(s->dispatch("^make(a);\x1A", 2), 0);
    s->fail("ignored", "x");
    s->print("ignored");
    KedgeArgumentRequest r{};
    r.text = "^x(a);\x1A";
    EXPECT_EQ(s->getArgument(&r), &r);
    EXPECT_EQ(r.value, nullptr);
    EXPECT_EQ(window.status(), "");
}

} // namespace
