// Ownership claiming without the question: an existing file gets the editor's attributes, so its
// jump marks are kept from then on.
#pragma once

#include "platform/return_codes.h"

namespace quillet {

struct Editor;
struct FileSession;

// 2 when buffer `index` has no name or no file yet, 281 when the attribute list cannot be built
// from the template, the write's code when the file refuses it; 0 with `writeEAs` set. Written
// through the kept handle when the file is held open, else by name. Callers check read-only and
// the claiming setting first (5 when either forbids it).
platform::ReturnCode claimOwnershipQuietly(Editor& ed, FileSession& session, int index);

} // namespace quillet
