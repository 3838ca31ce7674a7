// Clipboard operations on the current buffer: copy, cut, insert text, paste, and the text check.
//
// Clipboard text is UTF-8 with LF line ends: a code page 850 buffer's text is converted both
// ways ('?' for characters the code page lacks).
#pragma once

namespace quillet {

struct Editor;

// Copies the highlighted block (up to a NUL byte) to the clipboard.
void copySelection(Editor& ed);
void cutSelection(Editor& ed);
// "Insert Text": inserts the clipboard's text at the cursor; a highlighted block stays in the
// text. True when the clipboard held text and it was inserted.
bool pasteClipboard(Editor& ed);
// "Paste": deletes the highlighted block, then inserts the clipboard's text.
bool replaceWithClipboard(Editor& ed);
bool clipboardHasText(Editor& ed);

} // namespace quillet
