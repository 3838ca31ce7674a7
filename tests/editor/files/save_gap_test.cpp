// Saving a buffer whose gap lies in the middle of its text: both sides are written as they lie,
// in every line-end form, and the text in the buffer stays as it was.
#include "editor/core/editing.h"
#include "editor/core/line_model.h"
#include "editor/core/settings_word.h"
#include "editor/files/save_file.h"
#include "test_editor.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace quillet;
using editor_testing::TestEditor;

// Opens the gap without changing the text (a byte typed and deleted again) and puts it at `at`.
void gapAt(TestEditor& t, Offset at) {
    moveCursorTo(t.ed, 0);
    ASSERT_EQ(insertText(t.ed, 1, "#"), platform::rc::NoError);
    moveCursorTo(t.ed, 0);
    ASSERT_EQ(deleteCharacter(t.ed, true, 0), platform::rc::NoError);
    t.ed.buf().text.moveGapTo(at);
}

std::string written(TestEditor& t) {
    std::string out;
    EXPECT_EQ(writeBufferText(t.ed, kEditBuffer,
                              [&](const char* bytes, std::size_t n) {
                                  out.append(bytes, n);
                                  return platform::rc::NoError;
                              }),
              platform::rc::NoError);
    return out;
}

TEST(SaveWithGap, BothSidesAreWrittenInEveryLineEndForm) {
    const std::string text = "one\ntwo\n\nthree";
    struct Case {
        LineEndForm form;
        bool eof;
        std::string file;
    } cases[] = {
        {LineEndForm::CrLf, false, "one\r\ntwo\r\n\r\nthree"},
        {LineEndForm::Lf, false, "one\ntwo\n\nthree"},
        {LineEndForm::Cr, false, "one\rtwo\r\rthree"},
        {LineEndForm::Lf, true, "one\ntwo\n\nthree\x1a"},
    };
    for (const Case& c : cases) {
        // Every place for the gap, between a CR and its LF included.
        for (Offset at = 0; at <= 18; ++at) {
            SCOPED_TRACE("form " + std::to_string(int(c.form)) + ", gap at " + std::to_string(at));
            TestEditor t;
            t.load(text);
            t.ed.files[kEditBuffer].lineEnds = c.form;
            if (c.eof) t.ed.settings |= setting::kSaveEofCharacter;
            gapAt(t, at);
            const TextBuffer& b = t.ed.buf();
            const Offset gap = b.text.gapSize(), place = b.text.gapAt();
            EXPECT_EQ(written(t), c.file);
            // The save left the gap where it was.
            EXPECT_EQ(b.text.gapSize(), gap);
            EXPECT_EQ(b.text.gapAt(), place);
            EXPECT_EQ(t.bytes(), "one\r\ntwo\r\n\r\nthree");
        }
    }
}

} // namespace
