// The attribute template a new user gets comes from the installation's shipped data.
#include "editor/files/editor_eas.h"

#include "platform/ea.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

#include <string>

#include <sys/stat.h>

namespace {

using quillet::defaultTemplate;
using quillet::shippedTemplate;
using testing_support::TempDir;

std::string listWith(std::string_view name, std::string_view value) {
    std::string list;
    EXPECT_EQ(
        platform::buildFeaList({platform::EaEntry{0, std::string(name), std::string(value)}}, list),
        0u);
    return list;
}

TEST(ShippedTemplate, AnInstalledListIsTakenAsItIs) {
    TempDir dir;
    const std::string site = listWith("SITE", "shipped by the administrator");
    EXPECT_EQ(shippedTemplate(dir.write("quillet.eas", site)), site);
}

TEST(ShippedTemplate, WhatCannotServeGivesTheDefault) {
    TempDir dir;
    ::mkfifo(dir.file("fifo").c_str(), 0600); // must not wait for a writer
    const struct {
        const char* what;
        std::string path;
    } cases[] = {
        {"no installation", ""},
        {"missing", dir.file("gone.eas")},
        {"a folder", dir.path()},
        {"a FIFO", dir.file("fifo")},
        {"empty", dir.write("empty.eas", "")},
        {"not a list", dir.write("junk.eas", "#!/bin/sh\nrm -rf ~\n")},
        {"a cut list", dir.write("cut.eas", listWith("SITE", "value").substr(0, 12))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(shippedTemplate(c.path), defaultTemplate());
    }
}

// The template in the sources, which the installation ships, is the one the program would make.
TEST(ShippedTemplate, TheSourcesShipTheDefault) {
    std::string shipped = testing_support::readFile(WESTHOLM_SOURCE_DIR "/editor/data/quillet.eas");
    ASSERT_FALSE(shipped.empty());
    EXPECT_EQ(shipped, defaultTemplate());
}

} // namespace
