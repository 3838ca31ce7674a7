// quillet's help panels: short texts for the editor, its menus, its dialogs and its keys.
#include "editor/app/help_panels.h"

#include "editor/app/file_search_dialog.h"
#include "editor/app/spell_dialogs.h"
#include "editor/app/window_kit.h"
#include "editor/dispatch/commands.h"
#include "editor/dispatch/key_map.h"
#include "editor/files/ownership_claim.h"
#include "editor/settings/settings_dialogs.h"

#include <algorithm>
#include <string>
#include <utility>

namespace quillet::app {

namespace {

// Makes text fit to stand between HTML tags by replacing the three characters that markup gives a
// meaning to. Every other byte is copied unchanged. Quotes are left as they are, because the
// result is only placed between <td> tags and never inside an attribute value. An empty string
// gives an empty string, and a string holding none of the three characters comes back equal to its
// input.
std::string escaped(const std::string& text) {
    // The result is built in a new string that only grows. The argument is taken by const
    // reference and is never changed, so callers keep their original text.
    std::string out;
    // The walk goes byte by byte over the std::string, with no decoding. Every byte of a
    // multi-byte UTF-8 sequence is 0x80 or above, so it can never equal '&', '<' or '>'. Such
    // characters, like the » and ► used elsewhere in the panels, therefore pass through intact.
    for (char c : text) {
        // Each input byte is looked at once, and an entity already written is never scanned again,
        // so the order of the tests does not matter. For example, the input "a<&b" becomes
        // "a&lt;&amp;b" in one pass; the '&' of "&lt;" is not turned into "&amp;".
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else
            out += c;
    }
    // The output is never shorter than the input. Each '<' or '>' grows by three bytes (one byte
    // becomes the four of "&lt;" or "&gt;") and each '&' grows by four ("&amp;" has five).
    return out;
}

// The Keys panel, from the key map itself: every key that acts in this build, with what it does.
// (The key map and the command table are constant tables, ready before this runs.)
const char* keysPanelHtml() {
    // A function-local static set up by a lambda that is called at once. The whole table is
    // assembled on the first call only. The language makes that first initialisation run exactly
    // once, even if two threads call at the same moment. Later calls skip the loop and only hand
    // back the stored string's pointer.
    static const std::string html = [] {
        // Padded cells keep the longest keys ("Ctrl+Shift+A ... Ctrl+Shift+Z") apart from what
        // they do.
        std::string rows = "<p>Shift with a cursor key highlights a block; a plain cursor key "
                           "ends it.</p><table cellspacing=\"0\" cellpadding=\"3\">";
        // Rows appear in the key map's own order; nothing here sorts them. Reordering or adding
        // rows in the key map therefore reorders or extends the panel without any change to this
        // file. Each row is bound by const reference, so the map is only read.
        for (const KeyRow& row : keyMap()) {
            // keyHelp supplies the row's description for the panel. An empty result is how a row
            // says it has nothing to show.
            const std::string help = keyHelp(row);
            // A row is left out when it has no description, or when keyRowAvailable reports that
            // it does not act in this build. The panel therefore shows neither a key without a
            // description nor one that keyRowAvailable rejects.
            if (help.empty() || !keyRowAvailable(row)) continue;
            // Both cells go through escaped, because key names and descriptions may contain '<',
            // '>' or '&'. A key text such as "Ctrl+<" would otherwise be read as the start of a
            // tag and could hide the rest of the row; escaped turns it into "Ctrl+&lt;". Each
            // table row holds exactly two cells: the keys, then what they do.
            rows += "<tr><td>" + escaped(keyText(row.keys)) + "</td><td>" + escaped(help) +
                    "</td></tr>";
        }
        // Alt with keypad digits is not a row of the key map, so it is appended by hand after the
        // loop. It always appears, as the last row, whatever the build and whatever
        // keyRowAvailable reports for other rows. Its text is fixed, so it needs no escaping.
        rows += "<tr><td>Alt+keypad digits</td><td>type the character with that number</td></tr>";
        // The table opened in the first string is closed here. The result is the introductory
        // paragraph followed by a single table: the available keys in key-map order, then the
        // keypad line.
        return rows + "</table>";
    }();
    // The pointer refers to the static string's buffer. That string lives until the program ends
    // and is never modified after it is built, so the pointer stays valid for the whole run. Every
    // call returns the same pointer to the same text.
    return html.c_str();
}

// One entry per help panel, each with its id, title and HTML body. Bodies link to one another with
// hrefs of the form panel:<number>, written as literal numbers. Giving a panel a new id, or
// changing the value of its constant, leaves those links pointing at the old number. The last
// entry takes its body from keysPanelHtml while this table itself is being initialised, so that
// function runs before anything can read the table. The whole table, in this order, is what
// helpContentsHtml receives.
const std::vector<HelpPanel> kPanels = {
    {kGeneralHelp, "Quillet", R"(<p>Quillet edits one text file per window in a monospaced
font. Type to insert text (<b>Insert</b> switches to overtype), move with the cursor keys and
the mouse, and highlight a block with Shift and the cursor keys or by dragging.</p>
<p>The bottom row is the <b>status line</b>: <code>»</code> when auto indent is on,
<code>►</code> when tabs are expanded, <code>INS</code> or <code>OVR</code>, the line shown at
the top, the cursor's line and column, its byte offset, and the brackets before the cursor that
are not yet closed.</p>
<p>Command line: <code>quillet [file] [-Eerrors] [-Gline[,column]] [-Wwindow] [-Sscript]
[-@script-path] [-L] [-Q] [-X]</code>. Options start with <code>-</code>; a name starting with
<code>/</code> is an absolute path. A file that does not exist yet is created by the first
save.</p>
<p>See <a href="panel:100">File</a>, <a href="panel:200">Edit</a>,
<a href="panel:400">Script</a>, <a href="panel:500">Options</a>,
<a href="panel:600">Tools</a>, <a href="panel:604">Keys</a>.</p>)"},
    {kProductHelp, "Product Information", R"(<p>The <b>Product Information</b> dialog
(Help &gt; Product Information, Ctrl+Z) shows Quillet's picture, its name, its version and a
few words about what it does. <b>Done</b> (or Enter, or Esc) closes it.</p>
<p>Quillet is the editor of the Westholm programmer's tools. It works together with the make
utility Anvil: the build plug-in opens Quillet at the place of a compiler message through the
edit link, and Options &gt; Statistics shows "Remote link" while such a link is open.</p>)"},
    {100, "File menu", R"(<p><b>New</b> empties the window, <b>Open</b> loads a file,
<b>Save</b> writes the file under its name (Ctrl+S) and <b>Save As</b> under another name
(Ctrl+E). Before the text is replaced you are asked whether to save your changes. Files are
written back with the line ends they had (LF, CR LF or CR); the old file is only replaced once
the new one is completely on disk.</p>
<p>The <a href="panel:102">recent files</a> follow Open. <a href="panel:4100">Claim
ownership</a> (Ctrl+M) gives a file another program wrote the editor's attributes.
<a href="panel:106">Print</a> (Ctrl+P) prints the text or its highlighted block;
<a href="panel:107">Print Setup</a> (Ctrl+I) chooses the printer.</p>)"},
    {kClaimHelpPanel, "Claim ownership", R"(<p>Gives the file you are editing the editor's own
attributes (its file type and your jump marks), so that from now on every save and every jump
mark you set is kept with the file. A file this editor created or has saved carries them
already; claiming is for files another program wrote.</p>
<p>The question names the file: <b>OK</b> claims it, <b>Cancel</b> leaves it as it is. The item
(and Ctrl+M) is offered only for a file that exists on disk, does not carry the attributes yet
and was not opened read-only, and only while <b>Ownership claiming</b> is checked in Options
&gt; <a href="panel:505">File management</a>. On a file system that keeps no extended
attributes the claim fails with the system's message and nothing changes.</p>)"},
    {101, "Open", R"(<p>Chooses a file to load (Ctrl+O). The list first shows the files of type
<i>Quillet Edited</i> (files this editor has saved); choose <i>All files</i> to see every
file. Type a name, or pick one and press <b>Open</b>; <b>Cancel</b> keeps the present text.
When the text has unsaved changes you are asked first whether to save them. The file's line
ends are kept as they are for the next save.</p>)"},
    {kRecentFilesHelp, "Recent files", R"(<p>The last four files you worked on, the newest
first. Choosing one loads it (after asking whether to save your changes). Files that no longer
exist drop out of the list.</p>)"},
    {kPrintHelp, "Print", R"(<p><b>Print</b> (Ctrl+P) prints the text on the printer chosen
in <a href="panel:107">Print Setup</a>. <b>Print Selection</b> prints only the highlighted
block, <b>Print All</b> the whole text. <b>Wrap text</b> breaks lines longer than the width
shown beside it after their last blank or punctuation; <b>Indent Text</b> moves the text right
by the centimetres given. <b>Enable Page headers</b> prints the header text at the top of every
page, with a rule below it: <code>$$(file)</code> is the file's path, <code>$$(name)</code> its
name, <code>$$(page)</code> the page number, <code>$$(date)</code> and <code>$$(time)</code>
the date and time in your locale's form, and <code>$$()</code> starts a second header line. A
form feed in the text starts a new page; with Expand Tabs on, tabs print as blanks.
<b>Fonts</b> chooses the <a href="panel:513">printer font</a>. Your choices are kept for the
next time.</p>)"},
    {kPrintSetupHelp, "Printer Selection", R"(<p>Lists the printers of this computer, the
default one marked first, and the queue <b>PDF file</b>, which writes each print into a PDF
file, so you can print without a printer. Mark one and press <b>OK</b> (or Enter) to print on
it. <b>Printer Setup</b> shows the marked printer's paper and page settings; for the PDF file
it asks for the file's name (<code>quillet-print.pdf</code> in your documents folder at first).
An existing file is never overwritten: the print goes to the next free name, such as
<code>quillet-print-2.pdf</code>.</p>)"},
    {200, "Edit menu", R"(<p><a href="panel:201">Undo</a> (Alt+Backspace) and
<a href="panel:201">Redo</a> (Ctrl+Backspace), the <a href="panel:214">Undo List</a> (Ctrl+U),
the <a href="panel:202">clipboard commands</a> Cut, Copy, Insert Text, Paste and Clear,
<b>Select all</b> (Ctrl+/), <a href="panel:208">Find</a> (Ctrl+F) and
<a href="panel:215">Next Find</a> (Ctrl+N), <a href="panel:209">Goto Line</a> (Ctrl+G),
<a href="panel:211">Set Jump</a> (Ctrl+J) and <a href="panel:210">De-Tab All</a>. The searches
of the find histories are listed above Find and above Goto Line. Items that cannot act now
(nothing highlighted, nothing to undo) are greyed.</p>)"},
    {201, "Undo and Redo", R"(<p><b>Undo</b> (Alt+Backspace) takes back the last step: a run
of typing, deleting or backspacing at one place is one step. <b>Redo</b> (Ctrl+Backspace)
brings it back. Saving the file, loading another one and De-Tab All start the steps
afresh. The <a href="panel:214">Undo List</a> shows every step and goes back several at
once.</p>)"},
    {202, "Clipboard", R"(<p><b>Cut</b> (Shift+Del) and <b>Copy</b> (Ctrl+Ins) take the
highlighted block; <b>Insert Text</b> (Alt+Ins) inserts the clipboard's text at the cursor and
leaves the block; <b>Paste</b> (Shift+Ins) replaces the block with it; <b>Clear</b> (Delete)
deletes the block. <b>Select all</b> (Ctrl+/) highlights the whole text. The clipboard is the
desktop's, shared with other programs.</p>)"},
    {kFindSharedHelp, "Find", R"(<p>Type the text to find and press <b>Find</b>; pressing it
again finds the next match. The byte 0x1E in a find text matches any one character. <b>Case
sensitive</b> and <b>Search backwards</b> change how it searches. <b>Change</b> replaces the
highlighted match with the change text, <b>Change, then find</b> also goes on to the next one,
and <b>Change all</b> changes every match from the cursor on.</p>
<p>Up to three Find dialogs may be open at once. When a dialog closes, its search goes into the
history that every running Quillet shares: the Edit menu lists the last four above Goto
Line.</p>)"},
    {kGotoLineHelp, "Goto Line", R"(<p>Type a line number, or a line number, a comma and a
column (<code>120,8</code>), in the <b>Line[,column]</b> field and press <b>Ok</b> (Ctrl+G opens
the dialog). Line 0 goes to the first line, a number beyond the end to the last line, a column
beyond the line to its end. <b>Cancel</b> leaves the cursor where it was.</p>)"},
    {kDetabHelp, "De-Tab All", R"(<p>Replaces every TAB of the text with blanks up to the next
tab stop of the size you give in <b>Tab size</b> (it starts with the present tab size).
<b>Start</b> begins; the bar shows how far it got, and the button becomes <b>Stop</b> (Esc
does the same); what is done stays done. When it has finished, the dialog closes by itself.
<b>Cancel</b> closes it without a change. It cannot be undone: the undo steps start afresh.</p>)"},
    {211, "Jump marks", R"(<p><b>Set Jump</b> (Ctrl+J) marks the cursor's line; the line is
shown on the mark colour. On a marked line the item reads <b>Clear Jump</b> and takes the mark
away. Ctrl+PageDown and Ctrl+PageUp go to the next and the previous mark. Up to 128 marks are
kept with the file.</p>)"},
    {kUndoListHelp, "Undo List", R"(<p>Lists every step that can be undone or redone; the
current step is shown in red. Choose a step and press <b>&lt;&lt; Undo</b> to undo back to it,
or <b>Redo &gt;&gt;</b> to redo up to it. Hold Esc to stop a long run. The dialog (Ctrl+U) may
stay open while you edit: the list follows. <b>Done</b> closes it.</p>)"},
    {kFindLocalHelp, "Next Find", R"(<p>Searches for the highlighted text (Ctrl+N) or for a
search of this window's own history. Its searches go into the history of this window: the
Edit menu lists the last four above Find. The dialog works as <a href="panel:208">Find</a>
does: Find, Change, Change, then find, and Change all.</p>)"},
    {kScriptEntryHelp, "Script menu", R"(<p>Scripts in Quillet's own command language move the
cursor, edit the text, ask questions and run programs. <b>Edit &amp; exec script</b> (Alt+X
runs the text typed last at once) lets you <a href="panel:411">type one</a>; <b>Script
Keycodes</b> (Alt+K) <a href="panel:412">lists the scripts</a> assigned to Ctrl+Shift+A to Z, or
every script file; <b>Create script trace log</b> writes <code>script.log</code> beside the
script during the next run. Ctrl+R runs the script loaded last again. Entries that scripts add
below run their script (Alt+1 to 8, Ctrl+1 to 8). Hold Esc to stop a running script.
<a href="panel:413">The script library</a> describes the scripts that come with quillet and the
language.</p>)"},
    {411, "Set Execute Script", R"(<p>Type a script in the field (up to 1023 characters), for
example <code>line(1, 0); ins("// checked", 1);</code>. <b>Execute</b> keeps it and runs it at
once, <b>Ok</b> only keeps it (Alt+X runs it later), <b>Cancel</b> forgets the changes. Hold Esc
to stop it while it runs. An error ends the run and shows a box: its caption is the message,
its text the command where it happened (see section 20 "Errors" of the reference below).</p>
<p>How a script is written is in the script language reference,
<code>docs/script-language.md</code> (installed as
<code>/usr/share/doc/westholm/script-language.md</code>): section 2 "Writing a script", and
sections 7 to 17 for the commands.</p>)"},
    {412, "Script Key Assignments", R"(<p>Lists the scripts assigned to Ctrl+Shift+A to Z (one
line per key, empty when the key has none), or, with <b>Find all scripts in scriptpath</b>,
every <code>.SCR</code> file of the script folder. Choose one and press <b>Execute</b> (or
double-click it) to run it; without a choice, or when the script cannot be loaded, the bell
rings and the dialog stays. <b>Cancel</b> closes it.</p>
<p>Scripts assign the keys with <code>setkey</code> and add Script menu entries with
<code>setmenu</code>, usually in the start-up script: see section 15 "Menus and keys" of
<code>docs/script-language.md</code> (installed as
<code>/usr/share/doc/westholm/script-language.md</code>).</p>)"},
    {413, "The script library", R"(<p>The first start copies the scripts that come with
quillet into the script folder (beside the start-up script), unless it holds one of them
already; your files are never written over. <code>MAIN.SCR</code> is the start-up script: it
assigns <code>COMMENT.SCR</code> (Ctrl+Shift+C, puts <code>//</code> before the highlighted
lines), <code>CHEADER.SCR</code> (Ctrl+Shift+H, a header comment, and for a <code>.h</code>
file the guard against a second inclusion) and <code>WORDS.SCR</code> (Ctrl+Shift+W, counts
the words) to keys and to the Script menu (Alt+1 to 3). <code>GCCERR.SCR</code> and
<code>PARENERR.SCR</code> are find scripts for the <a href="panel:601">error steps</a>.</p>
<p><b>The script language.</b> A script is a list of commands, each ended by <code>;</code> or
followed by a block in braces: <code>set(n, 0); while(find("foo", eq_noca)) { clear();
ins("bar", 1); inc(n); }</code>. Comments stand between <code>/*</code> and
<code>*/</code>. <code>if(c) {...} elseif(c) {...} else() {...}</code>, <code>while</code>,
<code>until</code>, <code>loop(n)</code>, <code>break()</code>, <code>return(v)</code> and
<code>exit()</code> steer the run. Expressions work from left to right without precedence:
<code>1+2*3</code> is 9, so use parentheses. A name at the top level that is no command declares
a function: <code>twice(x) { return(x * 2); }</code>. <code>buffer(errlist)</code> and
<code>buffer(main)</code> choose the error list or the file; <code>line(n, col)</code>,
<code>abs(offset)</code>, <code>left</code>, <code>right</code>, <code>up</code>,
<code>down</code>, <code>home</code> and <code>end</code> move; <code>ins(text, 1)</code>,
<code>del(n)</code> and <code>clear()</code> change the text; <code>file(open, name)</code>
and <code>file(save, "")</code> load and save; <code>ok_box(title, text, information)</code>
asks. Values such as <code>_v</code> (the cursor's line), <code>_h</code> (its column),
<code>nlines</code>, <code>ffname</code> and <code>sfname</code> describe the text. The
shipped scripts are examples of each.</p>
<p>Every command, system value, dialog box and error is described in the script language
reference, <code>docs/script-language.md</code> (installed as
<code>/usr/share/doc/westholm/script-language.md</code>); its section 22 has whole
examples.</p>)"},
    {500, "Options menu", R"(<p><a href="panel:501">Set font</a>,
<a href="panel:503">Set tabs</a>, <a href="panel:504">Autosave</a>,
<a href="panel:505">File management</a>, <a href="panel:507">Script path</a>,
<a href="panel:508">Parse Profile</a>, <a href="panel:509">Statistics</a>,
<a href="panel:510">Auto Indent and Expand Tabs</a>, <a href="panel:511">Spell check</a>.
The settings are kept in <code>quillet.ini</code> beside the start-up script. The menu is
greyed while a script runs.</p>)"},
    {kFontHelp, "Set font", R"(<p>Lists the fixed-pitch fonts. Choose one, its size and
<b>bold</b>; <b>Apply</b> shows it at once, <b>Ok</b> keeps it, <b>Cancel</b> goes back to the
font you had. Drop a colour from a colour palette on the text to change the background (or,
on a marked line, the mark colour).</p>)"},
    {503, "Tab Size", R"(<p>The <b>Tab size</b> (1 to 512; a larger number counts as 512). With
<b>Use true tabs</b> the Tab key types a TAB; without it, blanks up to the next tab stop. Each
mode keeps a size of its own: ticking the box shows the other mode's size. <b>Ok</b> keeps the
choice and shows the text with it, <b>Cancel</b> leaves it. With <b>Lock Tab settings</b>
(<a href="panel:505">File management</a>) the fields cannot be changed.</p>)"},
    {kAutosaveHelp, "Autosave", R"(<p>With <b>Enable</b>, the file is saved by itself after the
<b>Number of editing events</b> you give (each typed key, deletion or other change counts
one). Only a file that has a name and unsaved changes is saved, and never a read-only one; a
failed save is reported in a box. <b>Ok</b> keeps the setting, <b>Cancel</b> leaves it.
Options &gt; Statistics shows "Autosave after" and the number, or "Autosave off".</p>)"},
    {505, "File management", R"(<p><b>Save the EOF Character</b> ends saved files with the
byte 0x1A. <b>Enable file share locking</b> keeps the file open so that no other program may
change it while you edit. <b>Enable parsing</b> allows Parse File. <b>Enable ownership
claiming</b> allows File &gt; Claim ownership. The lock boxes (<b>Lock Script path dialog</b>,
<b>Lock parse profile settings</b>, <b>Lock Spell Check settings</b>, <b>Lock Tab
settings</b>) keep those dialogs' settings from being changed. <b>Ok</b> keeps all eight
choices, <b>Cancel</b> leaves them.</p>)"},
    {507, "Script path", R"(<p>The <b>Startup script path and file</b>: the full path of the
start-up script that runs when Quillet starts (by default
<code>~/.config/quillet/MAIN.SCR</code>), beginning with <code>/</code> and naming a file, not
a folder. Its folder is the script folder: it holds
<code>quillet.ini</code> and the scripts, and every script name without a leading
<code>/</code> is looked for there. <b>Ok</b> keeps the new path for every later script (it
does not run the script now); <b>Cancel</b> leaves it. With <b>Lock Script path dialog</b>
(<a href="panel:505">File management</a>) the field cannot be changed. See section 1 "Scripts
and the script folder" of <code>docs/script-language.md</code> (installed as
<code>/usr/share/doc/westholm/script-language.md</code>).</p>)"},
    {508, "Parse Profile", R"(<p>The parse command runs your compiler on the file;
<code>$$(file)</code> in it stands for the file's name (quoted for the shell). It runs with
<code>/bin/sh -c</code> in the file's folder. Choose whether its messages come from standard
output or standard error, whether it reads a temporary copy of the text, and the script that
moves to each message. A new profile has <code>cc -c -Wall -o /dev/null $$(file)</code>,
standard error, and <code>GCCERR.SCR</code>. See <a href="panel:601">Parse File and the error
steps</a>.</p>)"},
    {kStatisticsHelp, "Statistics", R"(<p>Shows the file's name (or UNTITLED), whether it is a
new file, an existing one or read-only, whether it has unsaved changes and how its end of file
is saved; the length, memory and line count of the text and of the error list; the sizes of
the undo, script and function stores; the memory in use; the working tab size, the autosave
setting, "Remote link" while the make utility's plug-in is linked, and the version. Byte counts
are hexadecimal. <b>Ok</b> closes it.</p>)"},
    {510, "Auto Indent and Expand Tabs", R"(<p><b>Auto Indent</b> (Ctrl+A) starts a new line
with the indentation of the line above. <b>Expand Tabs</b> (Ctrl+T) shows each TAB as the gap
to the next tab stop instead of one character.</p>)"},
    {kSpellParametersHelp, "Spell Check Parameters", R"(<p>The <b>Dictionary</b> field names
the dictionary file; a new user's is <code>english.dic</code> in the script folder, copied there
from the shipped English list. <b>Word similarity %</b> (50 to 95) is how close a dictionary
word must come to an unknown word to be offered in <a href="panel:706">Check Spelling</a>:
half of it is the share of the longer word's length that the shorter has, half the share of
letters that stand in the same place. <b>Ok</b> loads the dictionary and keeps both settings.
<b>New</b> creates a dictionary of that name (the file must not exist yet) from the first word
of the highlighted block or of the text, then adds all its other words; <b>Update</b> adds every
word of the current file (or its highlighted block) to the dictionary
(<a href="panel:512">Add file to dictionary</a>). With <b>Lock Spell Check settings</b>
(<a href="panel:505">File management</a>) nothing here can be changed and the dictionary file
is never written.</p>)"},
    {kAddWordsHelp, "Add file to dictionary", R"(<p>Every word of the highlighted block, or of
the whole text, goes into the dictionary: a word starts at a letter and runs over letters and
apostrophes, and is stored in lower case. The bar shows how far the walk has come. <b>Stop</b>
(or Esc) ends it early; the words read until then are added. The dictionary file is written
when the dialog closes, unless the spell settings are locked.</p>)"},
    {600, "Tools menu", R"(<p><b>Parse File</b> (Alt+P) runs the parse command on the file;
<b>First Error</b> (Alt+I), <b>Next Error</b> (Alt+N) and <b>Previous Error</b> (Alt+R) go to
the places its messages name (<a href="panel:601">Parse File and the error steps</a>).
<b>View Error List</b> (Alt+V) shows the captured messages, or the error file given with
<code>-E</code>; <b>View File</b> goes back to the text. <a href="panel:707">Extended
Characters</a> (Alt+D) types characters that are not on the keyboard. <a
href="panel:706">Check Spelling</a> (Alt+C) looks up every word in the dictionary. <a
href="panel:708">Search for files</a> (Alt+A) lists the files that hold a text.</p>)"},
    {601, "Parse File and the error steps", R"(<p><b>Parse File</b> (Alt+P) asks to save a
changed file, then runs the <a href="panel:508">parse command</a> in the background; the
editor stays usable. Its messages arrive in the error list (Alt+V shows them as they come; the
list cannot be edited meanwhile). The picture at the right of the menu bar shows the run: an
hourglass while it runs, a green tick when the command ended with 0, a red cross otherwise;
the bell rings at the end. Esc stops a command that does not end, with everything it
started.</p>
<p><b>First Error</b> (Alt+I) puts the error list's cursor on its first line, <b>Next
Error</b> (Alt+N) and <b>Previous Error</b> (Alt+R) one line down or up, and each runs the
parse profile's script on that line. The shipped <code>GCCERR.SCR</code> reads GCC and Clang
messages (<code>file:line:column: error: ...</code> and <code>file:line: ...</code>), opens the
file when it is another one, and puts the cursor on the line and column; it passes over the
lines that are no message (the compiler's source excerpts). <code>PARENERR.SCR</code> reads
<code>file(line:column)</code>. See <a href="panel:413">The script library</a>.</p>)"},
    {kCheckSpellingHelp, "Check Spelling", R"(<p><b>Go</b> looks up the words of the
highlighted block, else of the whole text when <b>Start at top of file</b> is ticked, else from
the cursor to the end, and stops at the first word the dictionary lacks: it is highlighted and
shown as the <b>Current word</b>, and the list offers the similar dictionary words (see
<a href="panel:511">Spell Check Parameters</a>), the closest one already in the field with the
word's capitals. <b>Skip</b> goes on; <b>Change</b> puts the field's text in place of the word
and goes on; <b>Get dictionary word</b> (or Enter on the list) takes the chosen list word;
<b>Add current word</b> puts the field's word into the dictionary; <b>Erase from
dictionary</b> removes the chosen list word. <b>Show entire</b> lists the whole dictionary,
32766 words at a time (<b>Show more..</b> goes on). <b>Stop</b> or Esc halts the search;
<b>Cancel</b> closes the dialog. Scripts cannot run while the search runs.</p>)"},
    {kExtendedCharactersHelp, "Extended Characters", R"(<p>Press a button to type its
character at the cursor (in overtype mode it replaces the character there); the text gets the
focus back, so you can go on typing. The buttons show the characters of the PC code page 850;
in a UTF-8 file they are typed as UTF-8. The dialog (Alt+D) stays open until <b>Cancel</b>.</p>)"},
    {kFileSearchHelp, "File Search", R"(<p>Lists the files that match a name and hold a
text. <b>File Name to search for</b> is a name pattern (<code>*</code> any characters,
<code>?</code> one; <code>*.*</code> every file) with an optional folder; a relative one starts
at the folder of the file last loaded. <b>Text to search for</b> may stay empty: then every
matching file is listed. Line ends are read as one LF, so a text across lines is found when it
holds an LF there.</p>
<p><b>Clear list on search</b> empties the list first; <b>Case sensitive search</b> compares
the letters exactly, else without regard to case; <b>Search subdirectories</b> goes through
every folder below, depth first; <b>Include readonly files</b> also takes files and folders you
may not write. Names beginning with a dot are never taken, and folders you may not read are
passed over.</p>
<p><b>Search</b> starts the search (the status line shows the folder or file being searched,
then "Ready"); while it runs the button is <b>Stop</b> ("Process aborted"). <b>Load</b>, Enter
or a double click on a listed file asks to save a changed text, loads the file and highlights
the first place of the text. <b>Cancel</b> stops a running search and closes the dialog, which
keeps its texts and options for the next time (Alt+A).</p>)"},
    {kPrinterFontHelp, "Printer font", R"(<p>Chooses the fixed-pitch font that prints, apart
from the font on the screen. Pick a font in the list: the frame shows its character cell on
the printer, its style and its size in points. Outline fonts can be printed from 4 to 32
points; <b>bold</b> prints them heavier. <b>Ok</b> keeps the choice, <b>Cancel</b> leaves the
font as it was. The Print dialog's line width follows the font.</p>)"},
    {kUsingHelp, "Using help", R"(<p>Press F1 on a highlighted menu item, or a dialog's
<b>Help</b> button, to see the panel about it; F1 in the text shows the general panel. The Help
menu has <b>Help contents</b> (Ctrl+H), the list of every panel, <b>General help</b>,
<b>Using help</b> (this panel) and <b>Keys help</b> (Ctrl+K). Links lead to other panels;
<b>Contents</b> lists them all and <b>Close</b> (or Esc) closes the help window.</p>)"},
    {kKeysHelp, "Keys", keysPanelHtml()},
};

// The help table: menu items and the panel each one shows (items not listed show panel 5).
const std::pair<int, int> kItemPanels[] = {
    {cmd::New, 100},
    {cmd::Open, 101},
    {cmd::Save, 100},
    {cmd::SaveAs, 100},
    {cmd::ClaimOwnership, kClaimHelpPanel},
    {cmd::Print, kPrintHelp},
    {cmd::PrintSetup, kPrintSetupHelp},
    {cmd::Undo, 201},
    {cmd::Redo, 201},
    {cmd::UndoList, kUndoListHelp},
    {cmd::Cut, 202},
    {cmd::Copy, 202},
    {cmd::InsertText, 202},
    {cmd::Paste, 202},
    {cmd::Clear, 202},
    {cmd::SelectAll, 202},
    {cmd::Find, kFindSharedHelp},
    {cmd::NextFind, kFindLocalHelp},
    {cmd::GotoLine, kGotoLineHelp},
    {cmd::DeTabAll, kDetabHelp},
    {cmd::Jump, 211},
    {cmd::ExecuteScript, kScriptEntryHelp},
    {cmd::ScriptKeycodes, kScriptEntryHelp},
    {cmd::TraceLog, kScriptEntryHelp},
    {cmd::SpellOptions, kSpellParametersHelp},
    {cmd::Font, kFontHelp},
    {cmd::Tabs, kTabSizeHelp},
    {cmd::Autosave, kAutosaveHelp},
    {cmd::FileManagement, kFileManagementHelp},
    {cmd::ScriptPath, kScriptPathHelp},
    {cmd::ParseProfile, kParseProfileHelp},
    {cmd::Statistics, kStatisticsHelp},
    {cmd::AutoIndent, 510},
    {cmd::ExpandTabs, 510},
    {cmd::CheckSpelling, kCheckSpellingHelp},
    {cmd::ParseFile, 601},
    {cmd::FirstError, 601},
    {cmd::NextError, 601},
    {cmd::PreviousError, 601},
    {cmd::ViewErrors, 600},
    {cmd::ExtendedCharacters, kExtendedCharactersHelp},
    {cmd::SearchFiles, kFileSearchHelp},
    {cmd::HelpContents, kUsingHelp},
    {cmd::GeneralHelp, kUsingHelp},
    {cmd::UsingHelp, kUsingHelp},
    {cmd::KeysHelp, kKeysHelp},
    {cmd::ProductInformation, kProductHelp},
};

// The page source handed to common::HelpWindow: it turns a panel id into the id, title and HTML
// the window shows. The panel's title and body are converted to Qt text with qtText on every call;
// nothing is cached here. For example, helpPage(100) yields id 100, the title "File menu" and that
// entry's body.
common::HelpPage helpPage(int id) {
    // findHelpPanel does the lookup in kPanels. A null result is the only thing that selects the
    // fallback page below.
    const HelpPanel* p = findHelpPanel(id);
    // An id with no entry in kPanels does not fail. It yields the contents page instead: id
    // kHelpContents, the title "Contents", and a body that helpContentsHtml builds from the whole
    // panel table. That body is built anew on each such call, so every request for an unknown id
    // costs a pass over all panels.
    if (!p) return {kHelpContents, QString("Contents"), qtText(common::helpContentsHtml(kPanels))};
    // The page carries the panel's own id, which equals the id asked for, because findHelpPanel
    // only returns an entry whose id matches.
    return {p->id, qtText(p->title), qtText(p->html)};
}

} // namespace

// Gives callers the whole panel table by const reference, without a copy. Callers read the same
// entries that findHelpPanel and helpPage use, and cannot change them.
const std::vector<HelpPanel>& helpPanels() {
    // kPanels is a namespace-scope object built during static initialisation. Outside this file it
    // is reached only through this function and findHelpPanel.
    return kPanels;
}

const HelpPanel* findHelpPanel(int id) {
    // A linear search over kPanels by id. find_if stops at the first match, so if two entries ever
    // shared an id, the earlier one in table order would always be returned and the later one
    // could never be shown.
    auto it = std::find_if(kPanels.begin(), kPanels.end(),
                           [id](const HelpPanel& p) { return p.id == id; });
    // The result points into the table, which is const and lasts for the whole run, so callers may
    // keep the pointer. nullptr means that no panel has this id; helpPage turns that case into the
    // contents page.
    return it == kPanels.end() ? nullptr : &*it;
}

// Maps a menu item id to the panel that help should show for it. Id ranges that menus fill at run
// time are tested first, then the fixed table, then a fallback. The order of the tests matters: an
// id caught by an earlier test never reaches a later one.
int helpPanelForItem(int itemId) {
    // Only a lower bound is checked. Every id from ScriptEntryFirst upwards counts as a script
    // entry and shows the Script menu panel, even an id that is also listed in kItemPanels below.
    if (itemId >= cmd::ScriptEntryFirst) return kScriptEntryHelp;
    // The window's own find history and the shared history both map to the shared Find panel, and
    // both bounds of each range are inclusive. The NextFind item itself still reaches
    // kFindLocalHelp through the table, because its id is not inside either history range.
    if ((itemId >= cmd::LocalHistoryFirst && itemId <= cmd::LocalHistoryLast) ||
        (itemId >= cmd::SharedHistoryFirst && itemId <= cmd::SharedHistoryLast))
        return kFindSharedHelp;
    // Every recent-file slot, from RecentFirst to RecentLast inclusive, shows the recent files
    // panel. This holds however many of the slots the menu currently fills.
    if (itemId >= cmd::RecentFirst && itemId <= cmd::RecentLast) return kRecentFilesHelp;
    // Remaining ids are looked up in kItemPanels by a linear scan in table order. The first pair
    // whose item matches wins, so an item listed twice would always show its first panel. Several
    // items share a panel here, for example New, Save and Save As all map to panel 100.
    for (const auto& [item, panel] : kItemPanels)
        if (item == itemId) return panel;
    // An id matched by none of the tests above falls back to the kProductHelp panel, not to an
    // error or the contents page.
    return kProductHelp;
}

// Sets up the shared help window with this application's title and two button labels, in which '&'
// marks the mnemonic letter as Qt's convention has it. It also gets a starting size of 560 by 440
// and helpPage as the function that turns a panel id into a page. The pages this window can show
// by id are therefore the kPanels entries plus the generated contents page.
HelpWindow::HelpWindow(QWidget* parent)
    : common::HelpWindow(parent, {kHelpTitle, "&Contents", "C&lose", QSize(560, 440)}, helpPage) {}

} // namespace quillet::app
