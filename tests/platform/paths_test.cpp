// Path classes, resolving and changing folders in their Linux form.
#include "platform/paths.h"

#include <gtest/gtest.h>

namespace {

TEST(Paths, Classify) {
    const std::pair<const char*, int> cases[] = {
        {"", 0},        {".", 0},         {"..", 0},      {".x", 0},       {"/", 1},
        {"/a/b/", 1},   {"/a", 1},        {"a/", 0},      {"../a/", 0},    {"./a", 2},
        {"..a", 2},     {"a/b", 2},       {"a:b", 3},     {"name.c", 3},
    };
    for (auto [name, cls] : cases) EXPECT_EQ(platform::classifyPath(name), cls) << name;
}

TEST(Paths, Resolve) {
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"/a/b", "../x", "/a/x"},    {"/a/b", "./x", "/a/b/x"},  {"/a/b", "/x", "/x"},
        {"/a/b", "x", "/a/b/x"},     {"/a/b", "x/", ""},         {"/a/b", "../../../x", "/x"},
        {"/a/b", "./../y/z", "/a/y/z"}, {"/", "x", "/x"},        {"/a/b/", "x", "/a/b/x"},
    };
    for (auto [base, name, out] : cases) {
        SCOPED_TRACE(std::string(base) + " + " + name);
        EXPECT_EQ(platform::resolvePath(base, name), out);
    }
}

TEST(Paths, ChangeAndQuote) {
    EXPECT_EQ(platform::changePath("/a/b", ".."), "/a");
    EXPECT_EQ(platform::changePath("/a", ".."), "/");
    EXPECT_EQ(platform::changePath("/a/b", "."), "/a/b");
    EXPECT_EQ(platform::changePath("/a/b", "/"), "/");
    EXPECT_EQ(platform::changePath("/a/b", "c"), "/a/b/c");
    EXPECT_EQ(platform::changePath("/a/b", "c/"), "");
    EXPECT_EQ(platform::shellQuote("it's a $(file)"), "'it'\\''s a $(file)'");
}

} // namespace
