// Parse File and the error steps: the Tools menu's commands that start the parse runner and walk
// the error buffer's lines, each step handing the line to the parse profile's find script.
#pragma once

namespace quillet {

struct Dispatcher;

// Dispatcher::runScript's slot for the find script named by the "Parse Script" setting.
inline constexpr int kParseScript = -3;

// Parse File (Alt+P): the save question, the command built, the runner started.
void onParseFile(Dispatcher& d, int id);
// First Error (Alt+i), Next Error (Alt+N), Previous Error (Alt+R): the error buffer made current,
// its cursor on the line to read, the flags set, the edit buffer's block switched off and the
// find script run.
void onErrorStep(Dispatcher& d, int id);

// Whether the edit buffer's file may be parsed now: parsing enabled, the file named and not
// opened read-only, no run in progress (the caller holds the editor lock).
bool parseAllowed(const Dispatcher& d);
// Whether the buffer shown may be changed: not the error buffer while the parse output arrives.
bool shownTextWritable(const Dispatcher& d);

} // namespace quillet
