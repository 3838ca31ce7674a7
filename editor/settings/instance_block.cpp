// Attaching to the editor copies' shared block and checking its identity.
#include "editor/settings/instance_block.h"

#include "editor/core/editor.h"
#include "editor/core/memory_regions.h"
#include "platform/paths.h"

#include <cstring>
#include <optional>
#include <string_view>

namespace quillet {

// The identity is read as text ending at a NUL within the first kSharedBlockIdSize bytes;
// terminatedText gives nothing when no NUL is there, so such a block fails here and is never
// compared past its field.
bool sharedBlockIdentified(const char* block) {
    std::optional<std::string_view> id = platform::terminatedText(block, kSharedBlockIdSize);
    return id && *id == kSharedBlockId;
}

int attachSharedBlock(Editor& ed, platform::SharedMemory& block, const std::string& name) {
    // Gettable objects left behind are cleared before the block is opened or made.
    platform::removeOrphanedGettables();
    // Runs only on a block that is being made: the whole block is zeroed and then the identity is
    // written, so the find history starts empty.
    auto initialise = [](char* data) {
        std::memset(data, 0, platform::kNamedBlockSize);
        platform::storeTerminated(data, kSharedBlockIdSize, kSharedBlockId);
    };
    bool created = false;
    platform::ReturnCode code = platform::openNamedBlock(
        block, created, name, platform::kNamedBlockSize, initialise, sharedBlockIdentified);
    // When access is denied, a private block of the same size with the same start-up contents is
    // used instead; on success the notice is shown and 1 is returned.
    if (code == platform::rc::AccessDenied) {
        code = platform::makePrivateBlock(block, platform::kNamedBlockSize, initialise);
        if (code == platform::rc::NoError) {
            ed.window().messageBox(kPrivateSharedBlockCaption,
                                   "The folder " + platform::folderOf(name) +
                                       " is not this user's alone: this copy keeps its find "
                                       "history to itself.",
                                   Buttons::Ok, Icon::Information);
            return 1;
        }
    }
    // Any other failure, including a failed private block, takes the fatal allocation path.
    if (code != platform::rc::NoError) {
        fatalAllocateFailure(ed, code);
        return 0;
    }
    // A block this call made already carries the identity, so only one that someone else made is
    // checked; it is released before the error is shown and the close is asked for.
    if (!created && !sharedBlockIdentified(block.data())) {
        block.release();
        ed.window().showSystemError(kInvalidSharedBlockCaption, platform::rc::InvalidHandle);
        ed.window().requestClose();
        return 0;
    }
    return 1;
}

} // namespace quillet
