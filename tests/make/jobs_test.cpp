// Parallel makes: the job graph cut from the make pass, and jobs run at once, each whole.
#include "engine_fixture.h"
#include "wait.h"

#include "make/job_graph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <thread>

#include <sys/stat.h>

namespace {

using anvil::JobGraph;
using anvil::MakeMode;
using make_testing::EngineTest;
using testing_support::readFile;

using After = std::vector<std::size_t>;

// Each step begins a job: a target with its dependencies, or (no target) a sequence point.
TEST(JobGraph, JobsWaitForTheirMakersAndForSequencePoints) {
    struct Step {
        const char* target; // null: a sequence point
        std::vector<std::string> dependencies;
        After after;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"independent targets wait for nothing",
         {{"/a", {"/a.c"}, {}}, {"/b", {"/b.c"}, {}}, {"/c", {"/a", "/b"}, {0, 1}}}},
        {"a sequence point waits for all before it, all after it wait for it",
         {{"/a", {}, {}}, {"/b", {}, {}}, {nullptr, {}, {0, 1}}, {"/c", {}, {2}},
          {"/d", {"/a"}, {2}}}},
        {"a target named twice waits for its first job",
         {{"/a", {}, {}}, {"/b", {}, {}}, {"/a", {}, {0}}}},
        {"a target an earlier job reads waits for that job (a cycle keeps text order)",
         {{"/a", {"/b"}, {}}, {"/b", {"/a"}, {0}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JobGraph graph;
        for (const Step& step : c.steps) {
            if (step.target)
                graph.beginTarget(step.target, step.dependencies);
            else
                graph.beginSequencePoint("out");
            graph.end();
        }
        ASSERT_EQ(graph.jobs().size(), c.steps.size());
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            After after = graph.jobs()[i].after;
            std::sort(after.begin(), after.end());
            EXPECT_EQ(after, c.steps[i].after) << "job " << i;
        }
    }
}

class JobsTest : public EngineTest {
protected:
    // Each make file here starts with a workpath: commands run where the last one went.
    void loadWithJobs(std::string_view text, int jobs) {
        anvil::RunOptions options;
        options.jobs = jobs;
        engine->setOptions(options);
        ASSERT_TRUE(load(text));
    }
    // Commands that wait (at most about 20 s, so a fault fails instead of hanging) until `name`
    // exists in the folder, and fail when it never came.
    std::string awaitFile(const std::string& name) const {
        return "i=0\n\"while [ ! -e '" + dir.path() + "/" + name +
               "' ] && [ $i -lt 400 ]\"\ndo sleep 0.05\n\"i=$((i+1))\"\ndone\n\"test -e '" +
               dir.path() + "/" + name + "' || exit 4\"\n";
    }
    // Targets a and b that each wait until the other has started, so neither gets past that
    // unless both run at once; then a runs `aThen` and b `bThen`.
    std::string meetingTargets(const std::string& aThen, const std::string& bThen) const {
        return "^make(a, touch a.go\n" + awaitFile("b.go") + aThen + ", 1){}\n" +
               "^make(b, touch b.go\n" + awaitFile("a.go") + bThen + ", 1){}\n";
    }
};

// Two independent targets run at once (each waits for a file the other writes, which only
// works when both run together); the target listing both starts after both ended. Each job's
// output, with its command lines as a run shows them, arrives whole.
TEST_F(JobsTest, IndependentTargetsRunTogetherAndDependentsWait) {
    const std::string folder = dir.path();
    loadWithJobs("^workpath(.);\n" +
                     meetingTargets("@echo a-one\n echo a-two\n touch a\n",
                                    "@echo b-one\n echo b-two\n touch b\n") +
                     "^make(c, \"test -e a && test -e b || exit 9\"\n echo c-ran\n, 0){ a; b; }\n",
                 2);
    ASSERT_TRUE(engine->make(MakeMode::Update));
    EXPECT_EQ(engine->lastExitCode(), 0) << window.results();
    std::string results = window.results();
    for (const char* whole : {"a-one\necho a-two\na-two\ntouch a\n",
                              "b-one\necho b-two\nb-two\ntouch b\n"})
        EXPECT_NE(results.find(whole), std::string::npos) << results;
    EXPECT_NE(results.find("echo c-ran\nc-ran\n"), std::string::npos) << results;
    EXPECT_GT(results.find("c-ran"), results.find("a-two"));
    EXPECT_GT(results.find("c-ran"), results.find("b-two"));
    std::string status = window.status();
    for (const std::string& running : {folder + "/a", folder + "/b", folder + "/c"})
        EXPECT_NE(status.find("Running     -> " + running + "\n"), std::string::npos) << status;
    EXPECT_NE(status.find("END *****   -> exit(0)"), std::string::npos);
    EXPECT_EQ(window.alarms, std::vector<anvil::Alarm>{anvil::Alarm::Note});
}

// The window hears which targets run now: the list grows as jobs start and shrinks as they
// end, one job at a time, names only targets (not the text of an out), and ends empty. A
// one-slot run tells nothing of the kind.
TEST_F(JobsTest, TheWindowHearsWhichTargetsRunNow) {
    const std::string a = dir.path() + "/a", b = dir.path() + "/b", c = dir.path() + "/c";
    loadWithJobs("^workpath(.);\n" + meetingTargets("touch a\n", "touch b\n") +
                     "^make(c, touch c\n, 0){ a; b; }\n"
                     "^out{ echo out-ran\n}\n",
                 3);
    ASSERT_TRUE(engine->make(MakeMode::Update));
    EXPECT_EQ(engine->lastExitCode(), 0) << window.results();
    const auto& lists = window.runningLists;
    ASSERT_FALSE(lists.empty());
    EXPECT_TRUE(lists.back().empty());
    // a and b start in text order and run together before c starts alone.
    using List = std::vector<std::string>;
    ASSERT_GE(lists.size(), 3u);
    EXPECT_EQ(lists[0], List{a});
    EXPECT_EQ(lists[1], (List{a, b}));
    EXPECT_NE(std::find(lists.begin(), lists.end(), List{c}), lists.end());
    for (std::size_t i = 1; i < lists.size(); ++i) {
        const List& shorter = lists[i].size() < lists[i - 1].size() ? lists[i] : lists[i - 1];
        const List& longer = lists[i].size() < lists[i - 1].size() ? lists[i - 1] : lists[i];
        ASSERT_EQ(longer.size(), shorter.size() + 1) << "list " << i;
        for (const std::string& target : shorter)
            EXPECT_NE(std::find(longer.begin(), longer.end(), target), longer.end()) << i;
    }

    window.reset();
    loadWithJobs("^workpath(.);\n^make(d, touch d\n, 1){}\n", 1);
    ASSERT_TRUE(engine->make(MakeMode::Update));
    EXPECT_NE(window.status().find("END *****   -> exit(0)"), std::string::npos);
    EXPECT_TRUE(window.runningLists.empty());
}

// Texts of out, run and fileop and path changes keep their place: they wait for every job
// before them, and jobs after them wait for them. Each job runs in the folder of the workpath
// before it.
TEST_F(JobsTest, SequencePointsKeepTextOrderAndWorkPaths) {
    file("sub/keep", 1);
    loadWithJobs("^workpath(.);\n"
                 "^make(a, sleep 0.2\n touch a\n, 1){}\n"
                 "^out{ \"test -e a || exit 8\"\n echo out-ran\n}\n"
                 "^workpath(sub);\n"
                 "^make(b, pwd\n, 1){}\n"
                 "^run(r, \"test -e ../a || exit 6\"\n echo run-ran\n){}\n"
                 "^filepath(/);\n"
                 "^make(d, echo in\n pwd\n, 1){}\n",
                 4);
    ASSERT_TRUE(engine->make(MakeMode::Update));
    EXPECT_EQ(engine->lastExitCode(), 0) << window.results();
    std::string results = window.results();
    EXPECT_NE(results.find("pwd\n" + dir.path() + "/sub\n"), std::string::npos) << results;
    EXPECT_LT(results.find("out-ran"), results.find("pwd"));
    EXPECT_LT(results.find("pwd"), results.find("run-ran"));
    // A filepath changes how names resolve, not where the commands run.
    EXPECT_NE(results.find("echo in\nin\npwd\n" + dir.path() + "/sub\n"), std::string::npos)
        << results;
}

// The first failure stops new jobs; the running ones finish and are shown; the run's status is
// the failing job's. A test make under jobs still writes the one command text.
TEST_F(JobsTest, FirstFailureStopsNewJobsAndGivesItsStatus) {
    loadWithJobs("^workpath(.);\n" +
                     meetingTargets("exit 7\n", "sleep 0.3\n echo b-finished\n") +
                     "^out{ echo never\n}\n",
                 2);
    ASSERT_TRUE(engine->make(MakeMode::Update));
    EXPECT_EQ(engine->lastExitCode(), 7);
    std::string results = window.results();
    EXPECT_NE(results.find("b-finished"), std::string::npos) << results;
    EXPECT_EQ(results.find("echo never"), std::string::npos) << results;
    EXPECT_NE(window.status().find("END *****   -> exit(7)"), std::string::npos);
    EXPECT_EQ(window.restores, 1);
    ASSERT_FALSE(window.runningLists.empty());
    EXPECT_TRUE(window.runningLists.back().empty()) << "the window still names a job";

    window.reset();
    ASSERT_TRUE(engine->make(MakeMode::Test));
    EXPECT_NE(window.results().find("exit 7\n"), std::string::npos);
    EXPECT_EQ(window.status().find("Running"), std::string::npos);
}

// A target named twice and a dependency cycle run in text order (no hang, no two jobs on one
// file); texts that would continue a line of another job end their line instead.
TEST_F(JobsTest, FaultsOfTheMakeFileRunInTextOrder) {
    loadWithJobs("^workpath(.);\n"
                 "^make(log, sleep 0.2\n echo first >> log\n, 1){}\n"
                 "^make(log, echo second >> log\n, 1){}\n"
                 "^make(x, echo x >> order, 1){ y; }\n"
                 "^make(y, echo y >> order, 1){ x; }\n",
                 4);
    ASSERT_TRUE(engine->make(MakeMode::All)); // x and y are missing: a Make All allows that
    EXPECT_EQ(engine->lastExitCode(), 0) << window.results();
    EXPECT_EQ(readFile(dir.file("log")), "first\nsecond\n") << window.status() << window.results();
    EXPECT_EQ(readFile(dir.file("order")), "x\ny\n");
}

// Esc stops every running job's whole process group: nothing the jobs started is left.
TEST_F(JobsTest, InterruptStopsEveryJobAndItsChildren) {
    loadWithJobs("^workpath(.);\n"
                 "^make(a, sleep 60 &\n \"echo $! > a.pid\"\n wait\n, 1){}\n"
                 "^make(b, sleep 60 &\n \"echo $! > b.pid\"\n wait\n, 1){}\n"
                 "^make(c, echo never\n, 1){ a; }\n",
                 2);
    std::thread stopper([&] {
        testing_support::waitUntil(
            [&] {
                return testing_support::pidInFile(dir.file("a.pid")) > 0 &&
                       testing_support::pidInFile(dir.file("b.pid")) > 0;
            },
            std::chrono::seconds(20));
        engine->interrupt();
    });
    ASSERT_TRUE(engine->make(MakeMode::Update));
    stopper.join();
    EXPECT_TRUE(engine->aborted());
    EXPECT_EQ(window.results().find("never"), std::string::npos);
    ASSERT_FALSE(window.runningLists.empty());
    EXPECT_TRUE(window.runningLists.back().empty()) << "the window still names a job";
    for (const char* name : {"a.pid", "b.pid"}) {
        const pid_t pid = testing_support::pidInFile(dir.file(name));
        ASSERT_GT(pid, 0) << name << " holds no process id";
        EXPECT_TRUE(testing_support::waitProcessGone(pid)) << name;
    }
}

} // namespace
