// Ownership claiming: an existing file gets the editor's attributes, so its jump marks are kept
// from then on.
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

// The help panel of the claim question.
inline constexpr int kClaimHelpPanel = 4100;

// The menu's claim: asks "Claim Ownership of this file ?" over the edit file's name (OK, Cancel,
// Help) and claims on OK; a failure is shown as a system error over the path. Nothing happens
// for a file not yet written. The code of the claim (0 when it was not asked for or cancelled).
platform::ReturnCode claimOwnership(Editor& ed, FileSession& session);

} // namespace quillet
