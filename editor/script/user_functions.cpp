// User functions: declaring them at top level and calling them with their parameters.
#include "editor/script/interpreter.h"

namespace quillet::script {

bool Interpreter::callOrDeclare(CommandHead& h, Slot& r) {
    const std::uint32_t mark = variables_.size();
    NameSite name;
    name.pos = h.pos;
    name.nameLength = name.length = h.nameLength;
    bool isParameter = false;
    const std::uint32_t e = findForRead(name, 0, isParameter);
    if (e != kNoEntry) {
        // A call: the declaration's head is at the entry's name.
        callFunction(isParameter ? params_[e].nameOffset : variables_[e].nameOffset, h, r);
        truncateVariables(mark);
        breakState_ = false;
        return true;
    }
    if (callMode_ != CallMode::TopLevel) fail(ScriptError::CommandNotFound);
    // A new name at top level declares a function; its body is skipped as a block.
    if (!variables_.append(h.pos, h.nameLength, ValueKind::Function, 1))
        fail(ScriptError::AllocateFailed);
    trace_.plain("...function declared");
    return true;
}

void Interpreter::callFunction(std::uint32_t declaration, CommandHead& caller, Slot& r) {
    const CallMode savedMode = callMode_;
    callMode_ = CallMode::Block;
    Slot& callSlot = pushSlot();
    pushFrame();
    CommandHead& decl = headAt(declaration);
    frames_[depth_] = &decl;
    ParameterTable fresh(decl.argCount);
    const char* text = scanner_.text();
    for (std::uint32_t i = 0; i < decl.argCount; ++i) {
        const ArgSlot& a = decl.args[i];
        if (a.kind != ArgKind::Name) fail(ScriptError::MustBeVariable);
        const NameSite& site = nameSiteAt(a.pos, a.length);
        fresh[i].nameOffset = a.pos;
        fresh[i].nameLength = site.nameLength;
        if (trace_.active())
            trace_.line("...temp stack variable= %.*s", static_cast<int>(site.nameLength),
                        text + a.pos);
    }
    popFrame();
    // The caller's arguments, by value; those beyond the parameters are not evaluated.
    for (std::uint32_t i = 0; i < fresh.size(); ++i)
        evaluateResolved(caller, i, fresh[i].value);
    ParameterTable saved = std::move(params_);
    const bool savedInFunction = inFunction_;
    params_ = std::move(fresh);
    inFunction_ = true;
    ++lookupGeneration_;
    runBody(decl, callSlot);
    if (returnState_) r.assign(callSlot);
    returnState_ = false;
    popSlot();
    params_ = std::move(saved);
    inFunction_ = savedInFunction;
    ++lookupGeneration_;
    callMode_ = savedMode;
}

void Interpreter::runBody(CommandHead& decl, Slot& callSlot) {
    shapeBlock(decl);
    if (decl.shape != BlockShape::Empty && runShapedBlock(decl, callSlot))
        fail(ScriptError::BlockAtEof);
}

} // namespace quillet::script
