// The file layer's test fixture: a test editor with a file session in a private folder, scripted
// file dialogs, recorded events, and another process that holds a file deny-write.
#pragma once

#include "editor/core/undo_recorder.h"
#include "editor/files/file_dialogs.h"
#include "editor/files/file_events.h"
#include "editor/files/file_session.h"
#include "platform/ea.h"
#include "temp_dir.h"
#include "test_editor.h"

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace files_testing {

// Answers the dialogs from queues (nothing: cancelled) and records what they were shown.
class ScriptedDialogs : public quillet::FileDialogs {
public:
    std::deque<std::optional<std::string>> openAnswers, saveAsAnswers;
    std::vector<std::string> shown; // "open <initial> <type>" / "saveas <initial>"

    std::optional<std::string> askOpenName(const std::string& initial,
                                           const std::string& fileType) override;
    std::optional<std::string> askSaveAsName(const std::string& initial) override;
};

class RecordedEvents : public quillet::FileEvents {
public:
    std::vector<std::string> recent;
    int errorListResets = 0;
    void recentFile(const std::string& path) override { recent.push_back(path); }
    void errorListReset() override { ++errorListResets; }
};

// An undo store stand-in that counts how often it was emptied.
class CountingUndo : public quillet::UndoRecorder {
public:
    int resets = 0;
    quillet::UndoStart openUndoRecord(const quillet::UndoChange&) override {
        return quillet::UndoStart::Started;
    }
    void setUndoExtra(std::uint32_t) override {}
    void setUndoPosition(quillet::Offset) override {}
    void recordUndoByte(char, bool) override {}
    void recordUndoBytes(const char*, quillet::Offset, std::uint32_t) override {}
    void updateUndoMenu() override {}
    void resetUndo() override { ++resets; }
};

// Another process holding a file open deny-write until this object goes.
class OtherHolder {
public:
    explicit OtherHolder(const std::string& path);
    ~OtherHolder();
    bool holds() const { return holds_; }

private:
    pid_t pid_ = -1;
    int release_ = -1;
    bool holds_ = false;
};

class FileTest : public ::testing::Test {
protected:
    FileTest();

    // Writes `bytes` to `name` in the test folder and returns its path.
    std::string write(const std::string& name, std::string_view bytes) const {
        return dir.write(name, bytes);
    }
    std::string path(const std::string& name) const { return dir.file(name); }
    // Buffer `index`'s bytes, EOF character included.
    std::string buffer(int index = quillet::kEditBuffer) const;
    // Replaces the edit buffer's text as typing would leave it: modified, file state kept.
    void type(std::string_view lineForm);
    void setting(std::uint32_t bit, bool on);
    // The template file: the 16-bit list of ".TYPE" = "Quillet Edited" and any extras.
    std::string writeTemplate(const std::vector<platform::EaEntry>& extras = {});
    bool easHere() const;

    testing_support::TempDir dir;
    editor_testing::TestEditor te;
    quillet::Editor& ed = te.ed;
    editor_testing::RecordingUi& ui = te.ui;
    quillet::FileSession session;
    ScriptedDialogs dialogs;
    RecordedEvents events;
    CountingUndo undo;
};

// A typed value as it stands in an entry: type word, length word, data.
std::string typedValue(std::uint16_t type, std::string_view data);
// The user attribute `name` of a file, or nothing.
std::optional<std::string> attribute(const std::string& path, const std::string& name);
void setAttribute(const std::string& path, const std::string& name, std::string_view value);
// Gives a file the editor's type (".TYPE" = "Quillet Edited").
void markAsEditors(const std::string& path);

} // namespace files_testing
