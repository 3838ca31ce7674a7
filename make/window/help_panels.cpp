// anvil's help panels: short texts for the main window, its menus and its dialogs.
#include "make/window/help_panels.h"

#include <string>

namespace anvil {

namespace {

// Each entry is a panel number, its title and its HTML body, and links between panels are written
// as href="panel:N" with the number of another entry. Lookup walks this array from its start, so
// the entries need not be in number order (800, 603 and 602 come last), and a number given twice
// would only ever show its first entry. Titles and bodies go through QString::fromUtf8 when a page
// is built, so they are read as UTF-8. Characters that would otherwise be markup are written as
// entities such as &gt; and &quot;.
const HelpPanel kPanels[] = {
    {1, "Anvil", R"(<p>Anvil builds a project described in a <b>make file</b> written in its own
make language. It loads the include file (<code>-I</code>), the variables file (the second file
name or <code>-V</code>) and the make file, reads their variables and user menus, and then makes
the project: it writes a command file with the commands that bring every out-of-date target up
to date and runs it with the shell, showing the output as it arrives.</p>
<p>The <b>Status</b> window (top) shows what Anvil does and every error ("STOP - ..."). The
<b>Results</b> window (bottom) shows the commands of a test make, or the commands and output
of a run. Press <b>Esc</b> to stop a make or a run.</p>
<p>Command line: <code>anvil [-I file] [-V file] [-E plug-in] [-R|-A] [-T] [-S] [-X] [-J<i>n</i>]
[-B [-K archive | -G archive]] make-file [variables-file]</code>. <code>-J</code> runs up to
<i>n</i> commands of independent targets at once (see <a href="panel:406">Jobs</a>);
<code>-K</code> and <code>-G</code> back the project up and restore it in batch mode.
<code>-E</code> names a plug-in
(<code>-E anvbuild</code> loads the <a href="panel:800">build plug-in</a>), <code>-R</code> makes right after loading, <code>-A</code> makes all,
<code>-T</code> makes every make a test make, <code>-S</code> starts minimized, <code>-X</code>
ends the program after a successful make, <code>-B</code> runs without a window.</p>
<p>See <a href="panel:700">the make language</a>, <a href="panel:100">File</a>,
<a href="panel:200">Edit</a>, <a href="panel:300">Project</a>, <a href="panel:500">Menus</a>,
<a href="panel:400">Options</a>, <a href="panel:601">Keys</a>.</p>)"},
    {100, "File menu", R"(<p><a href="panel:101">Open</a> loads another make file,
<a href="panel:102">Open Append</a> adds a file to the loaded text, and
<a href="panel:104">View Make Data</a> shows the whole text as Anvil reads it.</p>)"},
    {101, "Open", R"(<p>Chooses a make file. The include and variables files from the command
line are loaded again before it, the Status window is cleared, and the variables and user menus
are read afresh.</p>)"},
    {102, "Open Append", R"(<p>Adds a file to the end of the loaded text, as if it were part of
the make file, and reads the variables and user menus again. Definitions made earlier win over
those in the appended file.</p>)"},
    {104, "View Make Data", R"(<p>Shows the include, variables and make files joined, as Anvil
reads them. You may change the text here: <b>Use Altered Data</b> makes Anvil work on the
changed text (the files on disk are not touched) and reads its variables again. It is allowed
only while no make or run is busy. <b>Exit Viewer</b> closes the window; <b>Word Wrap</b> in its
Options menu breaks long lines.</p>)"},
    {200, "Edit menu", R"(<p>Acts on the output window that last had the focus, Status or
Results: <a href="panel:201">Undo</a>, <a href="panel:202">Cut</a>,
<a href="panel:203">Copy</a>, <a href="panel:204">Paste</a>, <a href="panel:205">Clear</a>.
<b>Swap Window Size</b> exchanges the shares of the two windows
(<a href="panel:405">window split</a>).</p>)"},
    {201, "Undo", R"(<p>Takes back your last change in the output window that last had the focus,
Status or Results (Alt+Backspace). Only text you typed or changed there can be undone; what
Anvil writes itself is not a change of yours. The item is greyed while nothing can be undone
and while a make or a run is busy.</p>)"},
    {202, "Cut", R"(<p>Moves the selected text of the output window that last had the focus
(Status or Results) to the clipboard (Shift+Del). Select text with the mouse or with Shift and
the cursor keys first; the item is greyed while nothing is selected and while Anvil is busy.</p>)"},
    {203, "Copy", R"(<p>Copies the selected text of the output window that last had the focus
(Status or Results) to the clipboard (Ctrl+Ins), for example an error line to paste into the
editor. Copy also works while a make or a run is busy; it is greyed while nothing is
selected.</p>)"},
    {204, "Paste", R"(<p>Inserts the clipboard's text at the cursor of the output window that last
had the focus, Status or Results (Shift+Ins), replacing the selected text. The item is greyed
while the clipboard holds no text and while a make or a run is busy.</p>)"},
    {205, "Clear", R"(<p>Deletes the selected text of the output window that last had the focus,
Status or Results (Delete), without putting it on the clipboard; Undo brings it back. The item
is greyed while nothing is selected and while a make or a run is busy.</p>)"},
    {300, "Project menu", R"(<p><a href="panel:303">Test Make</a>,
<a href="panel:304">Make</a> and <a href="panel:305">Make All</a> build the project;
<a href="panel:306">Dependencies</a> tells which targets depend on a file;
<a href="panel:301">Backup</a> and <a href="panel:302">Restore</a> copy the project's files to an
archive on one or more disks and back. These commands are ignored while Anvil is busy.</p>)"},
    {301, "Backup", R"(<p>Copies the project's files to the archive folder you enter (a disk is
whatever is mounted there, or the folder itself). Files below the project root keep their place
below the archive folder. When a disk is full you are asked for the next one: the box closes by
itself once another medium is at the archive folder (or press OK when it is); at the end disk 1
is asked for again, to receive the list of every file. <b>Test</b> only reports what would be
copied; <b>Verify</b> reads every copy back; <b>Updated only</b> copies only files newer than
their archived copy. <b>Source files only</b> backs up what the make file's targets are made
from and the files of <code>^files</code>; <b>All project files</b> adds the targets. An archive
folder inside the project is refused; files that could not be archived are counted in the
Status window. Esc stops before the next file (Alt+B).</p>)"},
    {302, "Restore", R"(<p>Copies archived files back into the project: the files selected in
the list, all source files, or all project files. Disk 1 is read first, then the next disks as
asked, never beyond the last disk that disk 1 lists; disk 1 must carry this project's archive
control file. Only regular files are read from the archive, and only files below the project
root are written; files that could not be restored are counted in the Status window. <b>Test</b> only reports; <b>Verify</b> reads every copy back. Esc stops before the
next file (Alt+R).</p>)"},
    {303, "Test Make", R"(<p>Goes through the make file as a make would and writes the commands it
would run into the Results window, without running anything (Alt+T). Use it to see what a Make
would do, or to check a changed make file: errors stop it with a "STOP - ..." line in the Status
window as they would stop a make. How a make decides what is out of date is in section 12 "How a
make decides" of <code>docs/make-language.md</code> (installed as <code>/usr/share/doc/westholm/make-language.md</code>), and how the command texts become command lines in section 8
"Command texts".</p>)"},
    {304, "Make", R"(<p>Writes the commands for every target that is older than one of its
dependencies (or missing) into a command file and runs it with the shell; its output appears in
the Results window, and the Status window ends with <code>END ***** -&gt; exit(n)</code>
(Alt+M). Esc stops the run. A missing dependency stops the make before anything runs. See
section 12 "How a make decides" and section 8 "Command texts" of <code>docs/make-language.md</code> (installed as <code>/usr/share/doc/westholm/make-language.md</code>).</p>)"},
    {305, "Make All", R"(<p>Like <a href="panel:304">Make</a>, but the commands of every target are
written and run, whatever the targets' age, and missing dependencies are no error (Alt+L). Use
it after changing compiler options or when the file times cannot be trusted. See section 12
"How a make decides" and section 8 "Command texts" of <code>docs/make-language.md</code> (installed as <code>/usr/share/doc/westholm/make-language.md</code>).</p>)"},
    {306, "Dependencies", R"(<p>Choose or type a file of the project in <b>This File</b>: the list
<b>is responsible for</b> shows every target whose dependencies name it directly (Alt+D). The
answer may depend on the states of the user menus, because a make file can choose dependencies
with <code>^get</code>. Names are compared as full paths, without regard to case.
<b>Cancel</b> closes the dialog. The query reads the make file in a pass of its own: section 10
"The passes" of <code>docs/make-language.md</code> (installed as <code>/usr/share/doc/westholm/make-language.md</code>) says which directives it follows.</p>)"},
    {400, "Options menu", R"(<p><a href="panel:402">Save Screensize</a> and
<a href="panel:403">Save Backup options</a> keep settings for the next start;
<a href="panel:404">Statistics</a> shows Anvil's work areas and state;
<a href="panel:406">Jobs</a> sets how many commands a make runs at once; <b>+%</b> and
<b>-%</b> change the <a href="panel:405">window split</a> between the Status and Results
windows. The settings are kept in <code>~/.config/westholm/user.ini</code>.</p>)"},
    {402, "Save Screensize", R"(<p>Keeps the window's present size and the window split for the
next start, in the user profile (<code>~/.config/westholm/user.ini</code>, or below
<code>$XDG_CONFIG_HOME</code>). Without it the next start uses the size it had before.</p>)"},
    {403, "Save Backup options", R"(<p>Keeps the choices of the <a href="panel:301">Backup</a>
dialog (Test, Verify, Updated only, the files to back up) and the backup destination in the
user profile (<code>~/.config/westholm/user.ini</code>), so the next start offers them
again.</p>)"},
    {404, "Statistics", R"(<p>Shows the size and the memory of Anvil's four work areas, the make
and include files, the options that start work by themselves, and what Anvil is doing. The
figures are renewed five times a second.</p>)"},
    {405, "Window split", R"(<p>The Status and Results windows share the window's height half and
half. Each <b>+%</b> gives the Status window another tenth, each <b>-%</b> takes one back (up to
five). <b>Swap Window Size</b> (Alt+S) gives the larger share to the Results window instead; a
make does this by itself while it shows its output. The labels above the windows show the
shares.</p>)"},
    {406, "Jobs", R"(<p>Sets how many commands of independent targets a make runs at once
(1 to 256). With 1, the default, a make writes one command file and runs it, line after line.
With more, each out-of-date target becomes a job of its own: a target's commands start once
every target it depends on in this make has been built; <code>workpath</code> and
<code>filepath</code> changes and the texts of <code>out</code>, <code>run</code> and
<code>fileop</code> keep their place, everything before them ending first. Each job's output
reaches the Results whole, in the order the jobs end, and the Status names each target as it
starts; beside the Status label a line names the targets running now. The first failing job
stops new ones from starting; those running finish; Esc stops them all. The number is kept in
the user profile (<code>~/.config/westholm/user.ini</code>);
<code>-J</code> on the command line wins over it for that run. A compiler wrapped by distcc
(<code>cc = distcc cc;</code>) spreads the jobs over other machines: see "Parallel makes" and
"Distributed compiles" in <code>docs/anvil.md</code>.</p>)"},
    {500, "Menus", R"(<p>The user menus that the make file defines with <code>^menu</code> (check
items) and <code>^radiomenu</code> (one choice of several). Choosing one opens its dialog: every
click changes the item's state at once, and the make file reads the states with
<code>^get(item, on-value, off-value)</code> at the next make, for example to choose between
debug and release flags. The menu is greyed while Anvil is busy or the make file defines no
menu. See section 11 "Directives one by one" (<code>^menu</code>, <code>^radiomenu</code>,
<code>^menudefault</code>, <code>^get</code>) and section 4 "Values" of <code>docs/make-language.md</code> (installed as <code>/usr/share/doc/westholm/make-language.md</code>).</p>)"},
    {600, "Help menu", R"(<p><a href="panel:0">Help contents</a> lists every panel;
<a href="panel:1">General help</a> describes Anvil; <a href="panel:602">Using help</a> this
window; <a href="panel:601">Keys help</a> the keys; <a href="panel:603">Product
Information</a> shows the version. F1 on a highlighted menu item shows its own panel.</p>)"},
    {601, "Keys", R"(<table>
<tr><td>Alt+O</td><td>Open</td></tr><tr><td>Alt+A</td><td>Open Append</td></tr>
<tr><td>Alt+V</td><td>View Make Data</td></tr><tr><td>Alt+T</td><td>Test Make</td></tr>
<tr><td>Alt+M</td><td>Make</td></tr><tr><td>Alt+L</td><td>Make All</td></tr>
<tr><td>Alt+D</td><td>Dependencies</td></tr><tr><td>Alt+B</td><td>Backup</td></tr>
<tr><td>Alt+R</td><td>Restore</td></tr><tr><td>Alt+S</td><td>Swap Window Size</td></tr>
<tr><td>Alt+Backspace</td><td>Undo</td></tr><tr><td>Shift+Del</td><td>Cut</td></tr>
<tr><td>Ctrl+Ins</td><td>Copy</td></tr><tr><td>Shift+Ins</td><td>Paste</td></tr>
<tr><td>Delete</td><td>Clear</td></tr>
<tr><td>Esc</td><td>stop a make, a run, a backup or a restore</td></tr>
<tr><td>F1</td><td>help for the highlighted menu item</td></tr></table>)"},
    {700, "Make language", R"(<p>A make file is free text: only <b>directives</b>, which start
with <code>^</code>, and <b>quoted strings</b> (<code>"..."</code>, with <code>%</code> before a
quote or a percent sign inside) mean anything, so comments need no marks.</p>
<p><code>^vars{ name = value; }</code> defines variables, used as <code>$name</code> (the first
definition wins); <code>^actions{ ... }</code> the same for command texts only.
<code>^menu(id, title){ (item, text, state); }</code> and <code>^radiomenu</code> add user menus,
<code>^get(item, on, off);</code> reads their states and <code>^getenv(name);</code> the
environment. <code>$_runpath</code> is the folder Anvil started in, <code>$_defpath</code> the
make file's folder (when it was named by its full path) and <code>$_here</code> its last
part.</p>
<p><code>^make(target, commands, force){ dependency; }</code> writes the commands when the target
is missing or older than a dependency; <code>^run(target, commands){ }</code> always;
<code>^fileop(folder, commands, force){ file; }</code> once for each file whose copy in the folder
is older; <code>^out{ text }</code> writes its text; <code>^workpath(folder);</code> makes the
commands after it run in another folder; <code>^msg(caption, text, box);</code> shows a message.
In command texts <code>$[out]</code> is the target, <code>$[all]</code> the dependencies and
<code>$*.o</code> those ending in <code>.o</code>. Each line of a command text is a command
line.</p>
<p>The commands run with <code>/bin/sh</code>; each line is shown as it runs, except lines that
start with <code>@</code>. The run goes on after a failed command; end a command with
<code>"|| exit $?"</code> to stop there. Put folder paths in single quotes:
<code>cc -c '$_defpath/main.c'</code>. An error stops the make with a line
<code>STOP - message-&gt; where</code> in the Status window.</p>
<p>The whole language is in the make language reference, <code>docs/make-language.md</code> (installed as <code>/usr/share/doc/westholm/make-language.md</code>): section 3
"Directives", section 4 "Values", section 8 "Command texts" and section 14 &quot;Errors (STOP)&quot;,
which explains every STOP message. <code>examples/hello/hello.mak</code> shows a complete
project.</p>)"},
    {800, "Build plug-in", R"(<p><code>-E anvbuild</code> loads the build plug-in. It adds
<code>^build(target, commands, force){ source; }</code>, a make that finds the headers its
sources include in double quotes by itself, <code>^defCompiler(name);</code> and
<code>^defEditor(path);</code> (the editor it starts, quillet by default). After a run it lists
the compiler's messages in its window <b>List of Errors</b>: choose a file, then a message, and
<b>Edit selected file</b> opens the editor there; <b>File &gt; Error List</b> shows the window
again. It is described in <code>docs/anvbuild.md</code>.</p>)"},
    {603, "Product Information", R"(<p>The <b>Product Information</b> dialog (Help &gt;
Product Information) shows Anvil's picture, its name and its version. <b>Done</b> closes it.
Anvil is the make utility of the Westholm programmer's tools; the editor Quillet and the build
plug-in (<code>-E anvbuild</code>) work with it. Options &gt; Statistics shows the version
too.</p>)"},
    {602, "Using help", R"(<p>Press F1 while a menu item is highlighted to see its panel, or
a dialog's <b>Help</b> button for the dialog's panel; F1 in the main window shows the general
panel. Click a link to go to another panel. <b>Contents</b> (and Help &gt;
<a href="panel:0">Help contents</a>) lists all panels; <b>Close</b> or Esc closes the help
window.</p>)"},
};

// Panels for menu ids; ids without their own panel fall back to their menu's.
const std::pair<int, int> kMenuPanels[] = {
    {2000, 100}, {2001, 101}, {2002, 102}, {2003, 104}, {2100, 200}, {2101, 201}, {2102, 202},
    {2103, 203}, {2104, 204}, {2105, 205}, {2200, 300}, {2201, 301}, {2202, 302}, {2203, 306},
    {2204, 303}, {2205, 304}, {2206, 305}, {2300, 400}, {2301, 402}, {2302, 403}, {2303, 404},
    {2304, 406},
    {2601, 405}, {2602, 405}, {2603, 405}, {2400, 500}, {2500, 600}, {2501, 0},   {2502, 1},
    {2503, 602}, {2504, 601}, {2505, 603},
};

// Builds the page the help window shows for a number. The title and body come from the entry
// found, and the id returned is that entry's own, so a number without a panel comes back as the
// contents page's number, not the one asked for. For example, helpPage(999) finds no entry, falls
// back to kHelpContents and returns that id with the title "Help contents".
common::HelpPage helpPage(int id) {
    const HelpPanel* p = findHelpPanel(id);
    // findHelpPanel answers kHelpContents before it searches the table and never returns null for
    // it, so p can be used past this line.
    if (!p) p = findHelpPanel(kHelpContents);
    // The entry's C strings stay valid for the whole run, because both the table and the contents
    // panel are static; new QStrings are made from them for each page.
    return {p->id, QString::fromUtf8(p->title), QString::fromUtf8(p->html)};
}

} // namespace

// A table entry whose id equals kHelpContents could never be reached, because the contents check
// comes before the search.
const HelpPanel* findHelpPanel(int id) {
    // The contents page is built from the whole table on the first call and then kept. A
    // function-local static is initialised only once, even when the first calls come from several
    // threads.
    static const std::string contents = common::helpContentsHtml(kPanels);
    // contentsPanel holds only a pointer into contents. That is why contents is declared first: it
    // is constructed before the panel and destroyed after it, so the pointer never outlives the
    // string.
    static const HelpPanel contentsPanel{kHelpContents, "Help contents", contents.c_str()};
    if (id == kHelpContents) return &contentsPanel;
    // The pointer returned points into the static table, so it stays valid for the rest of the
    // program.
    for (const HelpPanel& p : kPanels)
        if (p.id == id) return &p;
    // Reached for any number that is neither kHelpContents nor in the table. helpPage turns this
    // null into the contents page; any other caller must check for it.
    return nullptr;
}

// Finds the panel in three steps. An exact entry in kMenuPanels comes first. Next, any id from
// 8000 up counts as a user menu (panel 500). Last, the id is rounded down to its hundred and
// looked up again. Ids below 2000, and whole hundreds without an entry, give kGeneralHelp.
int helpPanelForMenu(int menuId) {
    // An exact match wins over both fallbacks. For example, 2304 gives 406 (Jobs), and 2601 gives
    // 405 even though 2600 itself has no entry.
    for (const auto& [menu, panel] : kMenuPanels)
        if (menu == menuId) return panel;
    // This test comes after the table, so an entry from 8000 up in kMenuPanels would take
    // precedence over it; the table holds none.
    if (menuId >= 8000) return 500; // a user menu
    // Worked cases: 2305 has no entry, is below 8000, is at least 2000 and is not a whole hundred,
    // so it is looked up as 2300 and gives 400. 2650 becomes 2600, which has no entry and is a
    // whole hundred, so the second call returns kGeneralHelp (1). 1500 returns 1 at once. The
    // recursion goes at most one level deep, because menuId / 100 * 100 is a multiple of 100 and
    // stops at the second test.
    return menuId >= 2000 && menuId % 100 != 0 ? helpPanelForMenu(menuId / 100 * 100)
                                               : kGeneralHelp;
}

// Gives the shared help window its title, the labels of its Contents and Close buttons and a
// starting size of 520 by 420. helpPage is passed as the function that turns a number into a page,
// and its fallback gives the rule that a number without a panel shows the contents.
HelpWindow::HelpWindow(QWidget* parent)
    : common::HelpWindow(parent, {"Anvil Help", "Contents", "Close", QSize(520, 420)}, helpPage) {}

} // namespace anvil
