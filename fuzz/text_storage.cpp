// Fuzz target: the text storage with its gap. The input's bytes choose a sequence of edits
// (typing, Delete, Backspace, block deletes, overtyping, cursor moves, long inserts, whole-text
// reads); after each, the buffer read across its gap must hold exactly what a plain string given
// the same edits holds, with its lines, cursor and column in step, and the buffer's invariants
// must hold at the end.
#include "editor/core/buffer_invariants.h"
#include "editor/core/editor.h"
#include "editor/core/line_model.h"
#include "text_storage_model.h"

#include "fuzz_support.h"

#include <stdexcept>

namespace {

constexpr std::size_t kRegionSize = 4 << 20;
constexpr int kMostSteps = 2000;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quillet;
    static quillet::SilentUi ui;
    Editor ed;
    ed.ui = &ui;
    if (initializeEditor(ed, kRegionSize) != platform::rc::NoError)
        throw std::runtime_error("cannot start the editor");
    editor_testing::ByteChoices choose{data, size};
    editor_testing::StorageModel model(ed);
    for (int step = 0; step < kMostSteps && !choose.done(); ++step) {
        const std::string failure = model.step(choose);
        fuzzing::require(failure.empty(), "the buffer matches the plain string", failure);
    }
    const std::string broken = checkInvariants(ed, kEditBuffer);
    fuzzing::require(broken.empty(), "the buffer's invariants hold", broken);
    return 0;
}
