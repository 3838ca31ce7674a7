// The recorder the editing operations use: the attached undo store, or none.
#include "editor/core/undo_recorder.h"

#include "editor/core/editor.h"

namespace quillet {

UndoRecorder& undoRecorder(Editor& ed) {
    static NoUndoRecorder none;
    return ed.undo ? *ed.undo : none;
}

} // namespace quillet
