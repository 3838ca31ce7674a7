// quillet's start, without Qt: the command line is checked (87 before anything when it is bad),
// then batch mode (-B) runs here, and window mode becomes the window program, which replaces this
// process. So a batch run loads no window library.
#pragma once

namespace quillet::front {

// The window program, started in place of `quillet` for window mode; installed in this folder
// relative to `quillet`'s own (a build tree has both in one folder).
inline constexpr char kWindowProgram[] = "quillet-window";

// `quillet`: the exit status.
int runQuillet(int argc, char** argv);

} // namespace quillet::front
