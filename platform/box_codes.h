// Message-box styles and the ids of the buttons that close a box: the numbers every part of the
// suite uses, from the engines that ask for a box to the windows that show one (OK 1, Cancel 2,
// Retry 4, Yes 6, No 7, as the programs have always answered). Qt-free, so engines use it too.
#pragma once

#include <string>
#include <string_view>

namespace platform::mb {

// A style is one button set, optionally with one icon.
inline constexpr int Ok = 0x0000;
inline constexpr int OkCancel = 0x0001;
inline constexpr int RetryCancel = 0x0002;
inline constexpr int AbortRetryIgnore = 0x0003;
inline constexpr int YesNo = 0x0004;
inline constexpr int YesNoCancel = 0x0005;
inline constexpr int Cancel = 0x0006;
inline constexpr int ButtonMask = 0x000F;
inline constexpr int Question = 0x0010;
inline constexpr int Warning = 0x0020;     // exclamation icon
inline constexpr int Information = 0x0030; // information icon
inline constexpr int Error = 0x0040;       // error (hand) icon
inline constexpr int IconMask = 0x00F0;

// The button that closed a box. A dialog's own OK and Cancel buttons carry the same ids.
inline constexpr int IdOk = 1;
inline constexpr int IdCancel = 2;
inline constexpr int IdAbort = 3;
inline constexpr int IdRetry = 4;
inline constexpr int IdIgnore = 5;
inline constexpr int IdYes = 6;
inline constexpr int IdNo = 7;

// The first button of a style's set: the answer of a box nobody can see (OK, Retry, Abort, Yes,
// or Cancel for the Cancel-only box).
constexpr int firstButton(int style) {
    switch (style & ButtonMask) {
    case RetryCancel: return IdRetry;
    case AbortRetryIgnore: return IdAbort;
    case YesNo:
    case YesNoCancel: return IdYes;
    case Cancel: return IdCancel;
    default: return IdOk;
    }
}

// A box shown where nobody can see it (a batch run, a program without a display): one line on
// standard error.
inline std::string boxLine(std::string_view caption, std::string_view text) {
    std::string line(caption);
    line += ": ";
    line += text;
    line += '\n';
    return line;
}

} // namespace platform::mb
