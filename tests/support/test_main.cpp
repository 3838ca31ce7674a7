// The main of every test program: seals the environment, then runs the tests.
#include "platform/paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

// Points HOME, the XDG folders and TMP at a private temporary folder so that no test reads or
// changes the machine's own settings, and runs Qt without a display.
class SealedEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        std::string pattern = platform::joinPath(platform::tempFolder(), "westholm-test-XXXXXX");
        if (!::mkdtemp(pattern.data())) std::abort();
        root_ = pattern;
        for (const char* sub : {"home", "config", "state", "runtime", "tmp"})
            std::filesystem::create_directory(root_ + "/" + sub);
        std::filesystem::permissions(root_ + "/runtime", std::filesystem::perms::owner_all);
        ::setenv("HOME", (root_ + "/home").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (root_ + "/config").c_str(), 1);
        ::setenv("XDG_STATE_HOME", (root_ + "/state").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", (root_ + "/runtime").c_str(), 1);
        ::setenv("TMP", (root_ + "/tmp").c_str(), 1);
        ::setenv("TMPDIR", (root_ + "/tmp").c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }

private:
    std::string root_;
};

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new SealedEnvironment);
    return RUN_ALL_TESTS();
}
