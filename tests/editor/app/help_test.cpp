// quillet's help: every panel the program can open, from a menu item (F1), a dialog's Help
// button or the Help menu, is a panel of its own with real text.
#include "app_fixture.h"

#include "editor/app/find_window.h"
#include "editor/app/help_panels.h"
#include "editor/app/settings_windows.h"
#include "editor/core/command_ids.h"
#include "editor/dispatch/commands.h"
#include "editor/dispatch/menu_state.h"
#include "editor/find/find_slots.h"
#include "editor/settings/settings_dialogs.h"
#include "qt_fixture.h"

#include <QDialog>
#include <QPushButton>
#include <QRegularExpression>

#include <string>

namespace {

using app_testing::WindowTest;
using quillet::app::MainWindow;
namespace cmd = quillet::cmd;

// The words of a panel's text without its markup.
int wordsOf(const std::string& html) {
    QString text = QString::fromStdString(html);
    text.remove(QRegularExpression("<[^>]*>"));
    return static_cast<int>(text.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts).size());
}

// The panel exists (a missing one gives way to the contents) and says something.
void expectRealPanel(int id) {
    const quillet::app::HelpPanel* panel = quillet::app::findHelpPanel(id);
    ASSERT_NE(panel, nullptr) << "panel " << id << " is missing";
    EXPECT_GE(wordsOf(panel->html), 25) << "panel " << id << " (" << panel->title << ") is thin";
}

// F1 on any item of the menu bar, and on the items built at run time, shows a panel that
// explains that item; only Product Information itself uses the product panel.
TEST(HelpPanels, EveryMenuItemHasAPanelOfItsOwn) {
    std::vector<int> items;
    for (const quillet::SubmenuDefinition& submenu : quillet::menuBar())
        for (const quillet::MenuItemDefinition& item : submenu.items)
            if (item.id != quillet::kMenuSeparator) items.push_back(item.id);
    for (int id : {cmd::RecentFirst, cmd::RecentLast, cmd::LocalHistoryFirst, cmd::LocalHistoryLast,
                   cmd::SharedHistoryFirst, cmd::SharedHistoryLast, cmd::ScriptEntryFirst,
                   cmd::ScriptEntryLast})
        items.push_back(id);
    for (int id : items) {
        SCOPED_TRACE(id);
        const int panel = quillet::app::helpPanelForItem(id);
        expectRealPanel(panel);
        if (id != cmd::ProductInformation) {
            EXPECT_NE(panel, quillet::app::kProductHelp) << "the item has no panel";
        }
    }
}

TEST(HelpPanels, EveryListedPanelHasRealText) {
    for (const quillet::app::HelpPanel& p : quillet::app::helpPanels()) {
        SCOPED_TRACE(p.id);
        expectRealPanel(p.id);
    }
}

using HelpButtonTest = WindowTest;

// The Help button of each dialog (modal or not) and of the Find dialogs of both histories shows
// a real panel.
TEST_F(HelpButtonTest, EveryDialogsHelpButtonShowsARealPanel) {
    using quillet::Dialog;
    auto window = openText("a\tb|");
    keys(*window, "c"); // something to undo, for the Undo List
    const Dialog modal[] = {
        Dialog::DeTabAll,       Dialog::GotoLine,      Dialog::TabSize,
        Dialog::Autosave,       Dialog::ExecuteScript, Dialog::ScriptKeyAssignments,
        Dialog::ScriptPath,     Dialog::ParseProfile,  Dialog::ProductInformation,
        Dialog::FileManagement, Dialog::Statistics,    Dialog::SpellCheckParameters};
    const Dialog modeless[] = {Dialog::UndoList, Dialog::Font, Dialog::ExtendedCharacters};
    auto pressHelp = [&](QWidget& dialog) {
        QPushButton* help = dialog.findChild<QPushButton*>("help");
        ASSERT_NE(help, nullptr) << "no Help button";
        help->click();
        ASSERT_NE(window->helpWindow(), nullptr);
        expectRealPanel(window->helpWindow()->panel());
        window->helpWindow()->showPanel(quillet::app::kHelpContents);
    };
    for (Dialog dialog : modal) {
        SCOPED_TRACE(static_cast<int>(dialog));
        bool shown = false;
        testing_support::whenModalShows([&](QWidget& open) {
            shown = true;
            pressHelp(open);
            static_cast<QDialog&>(open).reject();
        });
        window->openDialog(dialog);
        settle();
        EXPECT_TRUE(shown);
    }
    for (Dialog dialog : modeless) {
        SCOPED_TRACE(static_cast<int>(dialog));
        window->openDialog(dialog);
        settle();
        QDialog* open = window->modelessDialog(dialog);
        ASSERT_NE(open, nullptr);
        pressHelp(*open);
        open->close();
        settle();
    }
    for (int slot : {quillet::kNextFindSlot, quillet::kFirstFindSlot}) { // local, shared
        SCOPED_TRACE(slot);
        window->openFindDialog(slot);
        settle();
        quillet::app::FindWindow* find = window->findWindow(slot);
        ASSERT_NE(find, nullptr);
        pressHelp(*find);
        find->close();
        settle();
    }
}

// The script path dialog that the first start shows, before the window is up, has a working
// Help button too.
TEST_F(HelpButtonTest, TheFirstStartsScriptPathDialogShowsItsPanel) {
    int shown = -1;
    testing_support::whenModalShows([](QWidget& dialog) {
        dialog.findChild<QPushButton*>("help")->click();
        static_cast<QDialog&>(dialog).reject();
    });
    quillet::app::askStartupScriptPath(nullptr, "/x/MAIN.SCR", [&](int panel) { shown = panel; });
    EXPECT_EQ(shown, quillet::kScriptPathHelp);
    expectRealPanel(shown);
}

// The Help menu's own items.
TEST_F(HelpButtonTest, TheHelpMenuShowsRealPanels) {
    auto window = openText("x|");
    for (int id : {cmd::GeneralHelp, cmd::UsingHelp, cmd::KeysHelp}) {
        SCOPED_TRACE(id);
        quillet::dispatchCommand(window->dispatcher(), id);
        settle();
        ASSERT_NE(window->helpWindow(), nullptr);
        expectRealPanel(window->helpWindow()->panel());
    }
    quillet::dispatchCommand(window->dispatcher(), cmd::HelpContents);
    settle();
    EXPECT_EQ(window->helpWindow()->panel(), quillet::app::kHelpContents);
    EXPECT_TRUE(window->helpWindow()->text().contains("Set Execute Script"));
}

} // namespace
