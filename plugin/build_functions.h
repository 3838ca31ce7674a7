// The plug-in's directives: ^build (a make whose block gets the headers its sources include),
// ^defCompiler and ^defEditor, and the announcement after each variables pass.
#pragma once

#include "plugin/build_memory.h"
#include "plugin/include_scan.h"
#include "plugin/kedge_interface.h"

#include "platform/return_codes.h"

#include <string>
#include <string_view>

namespace anvbuild {

// The widths of the fields the two names are kept in, their NUL included.
inline constexpr std::size_t kCompilerField = 80;
inline constexpr std::size_t kEditorField = 260;

// What the directives need of the rest of the plug-in.
class FunctionHost {
public:
    virtual ~FunctionHost() = default;
    virtual BuildMemory& buildMemory() = 0;
    // The headers of the files read so far, kept from directive to directive.
    virtual HeaderIndex& headerIndex() = 0;
    virtual void setCompiler(std::string name) = 0;
    virtual void setEditor(std::string path) = 0;
    // The plug-in's error box: the caption and the code's text.
    virtual void showError(std::string_view caption, platform::ReturnCode code) = 0;
};

// ReportDLLFunc: `text` is at the directive's "^"; always 0.
std::int32_t reportFunc(FunctionHost& host, KedgeHostServices& services, const char* text,
                        std::int32_t pass);

// A value as make text that reads back as exactly that value: the value itself when nothing in
// it means anything to the make language, else a quoted string. Empty for an empty value.
std::string makeText(std::string_view value);

// A name as a status line shows it: control bytes as \xHH, so a hostile name cannot change
// what the window shows around it.
std::string shownName(std::string_view name);

// The end of a directive's argument list: the ")" that closes it, past quoted strings; null
// when the text ends (NUL or the EOF mark) or a block starts first.
const char* argumentListEnd(const char* directive);

} // namespace anvbuild
