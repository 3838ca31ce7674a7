// The build plug-in in anvil's window, end to end on the offscreen platform: a build with a
// compile error (the real compiler), the list window, and a real quillet that the list window
// starts, links to and moves to the message.
#include "make/window/main_window.h"

#include "platform/edit_link_protocol.h"
#include "platform/window_link.h"
#include "plugin/list_view.h"
#include "qt_fixture.h"
#include "temp_dir.h"

#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <dirent.h>
#include <dlfcn.h>
#include <fstream>
#include <regex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using testing_support::waitUntil;
namespace el = quillet::edit_link;

QWidget* topLevel(const char* name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name) return w;
    return nullptr;
}

// The window of another process of ours on the window bus: the editor.
platform::WindowHandle otherWindow() {
    std::string folder;
    if (platform::linkFolder(folder) != 0) return 0;
    platform::WindowHandle found = 0;
    if (DIR* d = ::opendir(folder.c_str())) {
        while (dirent* e = ::readdir(d)) {
            std::string name = e->d_name;
            if (name.rfind("win-", 0) != 0) continue;
            auto handle = static_cast<platform::WindowHandle>(std::stoul(name.substr(4)));
            if (handle / platform::kWindowsPerProcess != static_cast<unsigned>(::getpid()))
                found = handle;
        }
        ::closedir(d);
    }
    return found;
}

// The shared memory objects this process has mapped: the plug-in's exchange block.
std::vector<std::string> mappedSharedObjects() {
    std::vector<std::string> found;
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        if (std::size_t at = line.find("/dev/shm/westholm."); at != std::string::npos)
            found.push_back(line.substr(at));
    return found;
}

bool exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// A project whose build fails, in anvil's window with the build plug-in; the list window shows.
class FailedBuild {
public:
    FailedBuild() {
        testing_support::ensureApplication();
        dir.write("greet.h", "void greet(void);\n");
        dir.write("main.c", "#include \"greet.h\"\n\nint main(void) { return 0 }\n");
        dir.write("p.mak", std::string("^defCompiler(cc); ^defEditor(") + QUILLET_PROGRAM + ");\n"
                           "^vars{ src = $_defpath; }\n"
                           "^build(main.o,\n cc -c '$src/main.c' -o main.o\n , 0){ main.c; }\n");
        anvil::CommandLine line =
            *anvil::parseCommandLine({"-R", "-E", ANVBUILD_PLUGIN, dir.file("p.mak")}).line;
        anvil::EngineConfig config;
        config.areaSize = 16u << 20;
        window = std::make_unique<anvil::MainWindow>(line, dir.path(), profile, config);
        window->show();
        window->start();
    }
    // The list window once it shows, else null.
    QWidget* list() {
        QWidget* shown = nullptr;
        waitUntil([&] { return (shown = topLevel("100")) && shown->isVisible(); }, 30000);
        return shown && shown->isVisible() ? shown : nullptr;
    }

    testing_support::TempDir dir;
    platform::Profile profile{dir.file("config/user.ini")};
    std::unique_ptr<anvil::MainWindow> window;
};

TEST(PluginWindow, TheListOpensALinkedEditorAtTheMessage) {
    FailedBuild build;
    testing_support::TempDir& dir = build.dir;
    std::unique_ptr<anvil::MainWindow>& window = build.window;

    // The failed build opens the list window at the top right of the screen.
    QWidget* list = build.list();
    ASSERT_NE(list, nullptr) << window->panes().status().toPlainText().toStdString();
    auto* files = list->findChild<QListWidget*>("101");
    auto* messages = list->findChild<QListWidget*>("102");
    auto* edit = list->findChild<QPushButton*>("103");
    ASSERT_TRUE(files && messages && edit);
    ASSERT_EQ(files->count(), 1);
    EXPECT_EQ(files->item(0)->text().toStdString(), dir.file("main.c"));
    // Its frame at the corner, once the window is framed.
    QRect area = list->screen()->availableGeometry();
    EXPECT_TRUE(waitUntil([&] { return list->frameGeometry().topRight() == area.topRight(); }, 5000))
        << list->frameGeometry().right() << "," << list->frameGeometry().top();
    EXPECT_EQ(window->plugin().statistics()[2], "");

    // The File menu's "Error List" is enabled after a failed build.
    QMenu* fileMenu = window->menu(anvil::menu::File);
    emit fileMenu->aboutToShow();
    QAction* item = nullptr;
    for (QAction* a : fileMenu->actions())
        if (a->data().toInt() == 2700) item = a;
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text().toStdString(), "&Error List");
    EXPECT_TRUE(item->isEnabled());

    // Choosing the file lists its message; the host finds its project path.
    files->setCurrentRow(0);
    ASSERT_TRUE(waitUntil([&] { return messages->count() == 1 && edit->isEnabled(); }, 10000));
    std::smatch place;
    std::string message = messages->item(0)->text().toStdString();
    ASSERT_TRUE(std::regex_search(message, place, std::regex(":3:([0-9]+): error:"))) << message;
    const std::uint32_t column = std::stoul(place[1]) - 1;

    // "Edit selected file" starts quillet, which links: the button goes grey.
    edit->click();
    ASSERT_TRUE(waitUntil([&] { return !edit->isEnabled(); }, 20000));
    platform::WindowHandle editor = otherWindow();
    ASSERT_NE(editor, 0u);
    anvil::StatisticsSnapshot stats = window->statisticsSnapshot();
    EXPECT_TRUE(stats.pluginLinked);
    EXPECT_EQ(stats.pluginTexts[0].substr(0, 7), "size = ");
    EXPECT_EQ(stats.pluginTexts[2], "Edit Linked");

    // Choosing the message moves the editor to its line and column.
    messages->setCurrentRow(0);
    std::uint32_t position = 0;
    EXPECT_TRUE(waitUntil(
        [&] {
            platform::sendMessage(editor, {el::kQueryMessage, el::kPosition, 0}, position, 2000);
            return position == el::packPosition(3, column);
        },
        10000))
        << "line " << (position & 0xFFFF) << " column " << (position >> 16);

    // Done hides the list and closes the editor; File > Error List shows the list again.
    list->findChild<QPushButton*>("1")->click();
    ASSERT_TRUE(waitUntil([&] { return !list->isVisible() && otherWindow() == 0; }, 20000));
    EXPECT_TRUE(waitUntil([&] { return edit->isEnabled(); }, 5000));
    item->trigger();
    ASSERT_TRUE(waitUntil([&] { return list->isVisible(); }, 5000));
    edit->click();
    ASSERT_TRUE(waitUntil([&] { return !edit->isEnabled() && otherWindow() != 0; }, 20000));

    // Closing anvil stops the plug-in, which closes the editor; nothing waits for ever.
    window->close();
    window.reset();
    EXPECT_EQ(topLevel("100"), nullptr);
    EXPECT_TRUE(waitUntil([&] { return otherWindow() == 0; }, 20000));
}

// An exit signal while the list window shows ends everything the plug-in made: its window and
// window module, its socket on the window bus and its exchange block.
TEST(PluginWindow, AnExitSignalWithTheListShowingRemovesEverything) {
    FailedBuild build;
    ASSERT_NE(build.list(), nullptr) << build.window->panes().status().toPlainText().toStdString();
    std::vector<std::string> blocks = mappedSharedObjects();
    ASSERT_EQ(blocks.size(), 1u);
    std::string socket;
    ASSERT_EQ(platform::windowSocketPath(platform::windowHandle(::getpid(), 1), socket), 0u);
    ASSERT_TRUE(exists(socket));
    ASSERT_TRUE(exists(blocks[0]));

    int closed = 0;
    build.window->whenClosed([&] { ++closed; });
    build.window->closeForExitSignal();
    ASSERT_TRUE(waitUntil([&] { return closed == 1; }, 20000));
    EXPECT_FALSE(build.window->isVisible());
    EXPECT_FALSE(build.window->plugin().linked());
    EXPECT_EQ(topLevel("100"), nullptr);
    EXPECT_FALSE(exists(socket));
    EXPECT_FALSE(exists(blocks[0]));
    EXPECT_TRUE(mappedSharedObjects().empty());
    // The window module was closed once its window had gone.
    EXPECT_EQ(::dlopen(ANVBUILD_WINDOW_MODULE, RTLD_NOW | RTLD_NOLOAD), nullptr);
}

// The list window alone, from its module, with the user's choices recorded.
class ListWindowTest : public ::testing::Test, public anvbuild::ListActions {
protected:
    ListWindowTest() {
        testing_support::ensureApplication();
        module = ::dlopen(ANVBUILD_WINDOW_MODULE, RTLD_NOW | RTLD_LOCAL);
        auto create = module ? reinterpret_cast<anvbuild::CreateListView>(
                                   ::dlsym(module, anvbuild::kCreateListViewName))
                             : nullptr;
        view = create ? create(this) : nullptr;
        waitUntil([] { return topLevel("100") != nullptr; });
    }
    ~ListWindowTest() override {
        if (view)
            reinterpret_cast<anvbuild::DestroyListView>(
                ::dlsym(module, anvbuild::kDestroyListViewName))(view);
        if (module) ::dlclose(module);
    }
    void fileChosen(int index) override { files.push_back(index); }
    void messageChosen(int) override {}
    void editChosen() override {}
    void doneChosen() override {}

    void* module = nullptr;
    anvbuild::ListView* view = nullptr;
    std::vector<int> files; // the files chosen, in order
};

// When the list appears its first file is the one chosen and current, so the first Down moves
// on to the second; letters typed find a file by its name, though the entries are whole paths.
TEST_F(ListWindowTest, TheFirstFileIsChosenAndLettersFindNames) {
    ASSERT_NE(view, nullptr);
    QWidget* window = topLevel("100");
    ASSERT_NE(window, nullptr);
    view->setFiles(
        {"/src/proj/alpha.c", "/src/proj/beta.c", "/src/proj/gamma.c", "/src/proj/sub/gauge.c"});
    view->showWindow();
    auto* list = window->findChild<QListWidget*>("101");
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(waitUntil([&] { return window->isVisible() && !files.empty(); }));
    EXPECT_EQ(files, std::vector<int>{0});
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_TRUE(list->item(0)->isSelected());

    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(files.back(), 1);

    // Letters typed one after the other make one name however slowly they come; a key that
    // moves through the list (Home here) ends the name.
    const int interval = QApplication::keyboardInputInterval();
    QApplication::setKeyboardInputInterval(24 * 3600 * 1000);
    struct Case {
        const char* keys; // "^" stands for Home
        int row;
    };
    // "g" finds gamma.c, "g" again steps on to gauge.c (under another folder); "be" is beta.c;
    // "s" (only a folder's name) finds nothing and leaves the choice where it is.
    const Case cases[] = {{"g", 2}, {"g", 3}, {"^be", 1}, {"^s", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        for (const char* k = c.keys; *k; ++k) {
            if (*k == '^')
                QTest::keyClick(list, Qt::Key_Home);
            else
                QTest::keyClick(list, *k);
        }
        EXPECT_EQ(list->currentRow(), c.row);
        EXPECT_EQ(files.back(), c.row);
    }
    QApplication::setKeyboardInputInterval(interval);
}

} // namespace
