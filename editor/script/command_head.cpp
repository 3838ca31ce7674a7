// Parsing command heads.
#include "editor/script/command_head.h"

namespace quillet::script {

CommandHead parseHead(const Scanner& s, std::uint32_t p) {
    CommandHead h;
    h.pos = p;
    const std::uint32_t n = s.scanName(p);
    if (!s.is(n, '(')) s.fault(ScriptError::NoParameters, p);
    h.nameLength = n - p;
    std::uint32_t q = n;
    for (;;) {
        // q is at the "(" or the "," before the next argument.
        q = s.skipBlanks(q + 1);
        if (s.atEnd(q)) s.fault(ScriptError::CommandAtEof, p);
        const ScannedArgument a = s.classifyArgument(q, s.end());
        if (a.slot.kind != ArgKind::None) h.args[h.argCount++] = a.slot;
        q = a.next;
        if (s.atEnd(q)) s.fault(ScriptError::CommandAtEof, p);
        const unsigned char c = s.at(q);
        if (c == ')' || h.argCount == kMaxArguments) break;
        // Anything but a comma between arguments would be silently lost.
        if (c != ',') s.fault(ScriptError::CommandSyntax, q);
    }
    h.headLength = q + 1 - p;
    return h;
}

} // namespace quillet::script
