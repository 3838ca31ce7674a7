// Arguments and names: evaluating, resolving and converting values, reading and assigning
// variables, registers and arrays.
#include "editor/script/interpreter.h"

#include "editor/script/script_store.h"

#include <cstring>

namespace quillet::script {

namespace {

// An entry accepts a value when the kinds are equal, when the entry is still Unset (as array
// elements are after declareArray), or when isInteger or isString holds for both kinds.
bool kindsMatch(ValueKind entry, ValueKind value) {
    return entry == value || entry == ValueKind::Unset || (isInteger(entry) && isInteger(value)) ||
           (isString(entry) && isString(value));
}

// Both kinds are shown as their enum numbers, the stored entry's kind first and then the value's.
std::string mismatchText(ValueKind entry, ValueKind value) {
    return "set variable = " + std::to_string(static_cast<int>(entry)) +
           ", and arg = " + std::to_string(static_cast<int>(value));
}

} // namespace

// ---- Arguments

void Interpreter::evaluate(CommandHead& h, std::uint32_t i, Slot& out) {
    // The argument index is checked against the head's count before anything is read. The call
    // mode is switched to Argument for the evaluation and put back afterwards, so calls made
    // inside an argument run in argument mode.
    if (i >= h.argCount) failMissingArgument(i);
    const ArgSlot& a = h.args[i];
    const char* t = scanner_.text() + a.pos;
    const CallMode saved = callMode_;
    callMode_ = CallMode::Argument;
    const bool tracing = trace_.active();
    if (tracing) {
        trace_.line("ARG%u->:- %.*s", i, static_cast<int>(a.length), t);
        trace_.raise();
    }
    switch (a.kind) {
    case ArgKind::Literal: out.setLiteral(t, a.length); break;
    case ArgKind::Call: executeCall(a.pos, out); break;
    case ArgKind::Expression: {
        // The expression is compiled once per argument slot and kept in the head. expressionAt
        // also caches by script position, so two heads that point at the same text share one
        // compiled expression.
        if (!h.expressions[i]) h.expressions[i] = &expressionAt(a.pos, a.length);
        const std::int32_t v = evaluateExpression(*this, *h.expressions[i]);
        if (trace_.active()) trace_.line("...equation= %d", v);
        out.setNumber(v);
        break;
    }
    case ArgKind::Name:
        // A name is only classified here, not resolved. Callers choose whether to read it as a
        // value (resolve) or use it as an assignment target.
        if (!h.names[i]) h.names[i] = &nameSiteAt(a.pos, a.length);
        out.setName(t, a.length, h.names[i]);
        break;
    case ArgKind::None: break;
    }
    if (tracing) {
        trace_.lower();
        trace_.line("->arg%u:- type=%d", i, static_cast<int>(out.kind()));
    }
    callMode_ = saved;
}

// Unlike evaluate, a name comes back as the value it stands for.
void Interpreter::evaluateResolved(CommandHead& h, std::uint32_t i, Slot& out) {
    evaluate(h, i, out);
    resolve(out);
}

std::int32_t Interpreter::integerArgument(CommandHead& h, std::uint32_t i) {
    Slot v;
    evaluateResolved(h, i, v);
    // Any kind that is not a string is accepted and its number field is returned.
    if (isString(v.kind())) fail(ScriptError::CannotBeString);
    return v.value().number;
}

std::int32_t Interpreter::numberArgument(CommandHead& h, std::uint32_t i) {
    Slot v;
    evaluateResolved(h, i, v);
    // This is stricter than integerArgument: only the Number kind passes, so every other kind
    // fails.
    if (v.kind() != ValueKind::Number) fail(ScriptError::CannotBeString);
    return v.value().number;
}

Piece Interpreter::placeString(const ScriptValue& v, LineEnds ends) {
    Piece p;
    bool placed = false;
    // Literals go through placeLiteral and Text through placeCopy. Every other kind fails with
    // MustBeString.
    if (v.kind == ValueKind::Literal)
        placed = strings_.placeLiteral(v.text, v.length, ends, p);
    else if (v.kind == ValueKind::Text)
        placed = strings_.placeCopy(v.text, v.length, ends, p);
    else
        fail(ScriptError::MustBeString);
    // The store showed why it could not grow.
    if (!placed) failQuietly();
    return p;
}

Piece Interpreter::readString(const ScriptValue& v) {
    // Text with no zero byte is returned in place without being stored. Literals, and texts that
    // contain a zero byte, are placed in the string store through placeString.
    if (v.kind == ValueKind::Text && !std::memchr(v.text, 0, v.length)) return {v.text, v.length};
    return placeString(v);
}

ScriptValue Interpreter::finalArgumentView(CommandHead& h, std::uint32_t i, Slot& holder) {
    evaluate(h, i, holder);
    // The fast path applies only to names while tracing is off. With tracing on, the value goes
    // through resolve so that the resolution is logged.
    if (holder.kind() != ValueKind::Name || trace_.active()) {
        resolve(holder);
        return holder.value();
    }
    const ScriptValue& name = holder.value();
    // The site is taken from the pointer cached on the name. Without it, the site is looked up by
    // the name's offset within the script text.
    const NameSite& site =
        name.site ? *name.site
                  : nameSiteAt(static_cast<std::uint32_t>(name.text - scanner_.text()), name.length);
    if (site.cls != NameClass::Variable) {
        resolveName(site, holder);
        return holder.value();
    }
    // An index is evaluated before the lookup. A name without an index reads entry 0.
    const std::uint32_t index = site.hasIndex ? evaluateIndex(site) : 0;
    bool isParameter = false;
    const std::uint32_t e = findForRead(site, index, isParameter);
    if (e == kNoEntry) fail(ScriptError::VariableNotFound);
    // A parameter's value comes from its own slot. Other names are read from the variable table.
    if (isParameter) return params_[e].value.value();
    return variables_.value(e, scanner_.text());
}

Piece Interpreter::stringArgument(CommandHead& h, std::uint32_t i, LineEnds ends) {
    Slot v;
    evaluateResolved(h, i, v);
    return placeString(v.value(), ends);
}

ScriptValue Interpreter::keywordArgument(CommandHead& h, std::uint32_t i,
                                         std::span<const Keyword> keywords, Slot& holder,
                                         std::optional<std::int32_t> otherName) {
    evaluate(h, i, holder);
    // An argument that is not a name is returned as evaluated, even when it is text that spells a
    // keyword.
    if (holder.kind() != ValueKind::Name) return holder.value();
    const std::string_view name(holder.value().text, holder.value().length);
    for (const Keyword& k : keywords) {
        // Names are compared with exact string_view equality, and the first keyword that matches
        // wins.
        if (k.name == name) {
            holder.setNumber(k.value);
            return holder.value();
        }
    }
    // An unmatched name becomes otherName when one is given. Otherwise it resolves as a register,
    // variable or other name.
    if (otherName)
        holder.setNumber(*otherName);
    else
        resolve(holder);
    return holder.value();
}

// ---- Names

const NameSite& Interpreter::nameSiteAt(std::uint32_t pos, std::uint32_t length) {
    // A name is classified once per script position. Cache entries never move, so the returned
    // reference stays valid until the cache is cleared.
    if (const NameSite* s = names_.find(pos)) return *s;
    return names_.insert(pos, classifyName(scanner_.text(), pos, length));
}

const Expression& Interpreter::expressionAt(std::uint32_t pos, std::uint32_t length) {
    // The cache holds a pointer-like entry for each compiled expression, hence the double
    // dereference.
    if (const auto* e = expressions_.find(pos)) return **e;
    return *expressions_.insert(pos, compileExpression(*this, pos, length));
}

void Interpreter::resolve(Slot& v) {
    // A value that is not a name is left as it is.
    if (v.kind() != ValueKind::Name) return;
    const ScriptValue& name = v.value();
    const NameSite& site =
        name.site ? *name.site
                  : nameSiteAt(static_cast<std::uint32_t>(name.text - scanner_.text()), name.length);
    resolveName(site, v);
}

void Interpreter::resolveName(const NameSite& site, Slot& out) {
    switch (site.cls) {
    case NameClass::Numeral: out.setNumber(site.value); break;
    // A Register site keeps its cell number in value. A BadRegister site fails without reading any
    // cell.
    case NameClass::Register: out.setNumber(lasting_.registers.cells[site.value]); break;
    case NameClass::BadRegister: fail(ScriptError::RegisterNumber);
    case NameClass::SystemValue: readSystemValue(site.value, out); break;
    case NameClass::Variable: resolveVariable(site, out); break;
    }
    if (trace_.active()) traceResolution(out);
}

void Interpreter::traceResolution(const Slot& out) {
    const ScriptValue& v = out.value();
    if (isInteger(v.kind))
        trace_.line("arg get number:- %d", v.number);
    else if (isString(v.kind))
        trace_.line("arg get string:- %.*s", static_cast<int>(v.length), v.text);
    else
        trace_.line("arg default:- result undefined");
}

// The name goes through full resolution (index, lookup, trace) before it is converted.
std::int32_t Interpreter::integerOfNameSlowly(const NameSite& site) {
    Slot v;
    resolveName(site, v);
    return toInteger(v.value());
}

std::int32_t Interpreter::toInteger(const Slot& s) {
    return toInteger(s.value());
}

// Strings convert to the code of their first byte, read as unsigned. For example, "Ab" gives 65
// and the empty string gives 0. A name is resolved first and then converted. Kinds not listed give
// 0.
std::int32_t Interpreter::toInteger(const ScriptValue& v) {
    switch (v.kind) {
    case ValueKind::Flag:
    case ValueKind::Number:
        if (trace_.active()) trace_.line("EvalArg(num)=%d", v.number);
        return v.number;
    case ValueKind::Literal:
    case ValueKind::Text: {
        const std::int32_t c = v.length ? static_cast<unsigned char>(v.text[0]) : 0;
        if (trace_.active()) trace_.line("EvalArg(string)=%d", c);
        return c;
    }
    case ValueKind::Name: {
        Slot r;
        r.setName(v.text, v.length, v.site);
        resolve(r);
        return toInteger(r.value());
    }
    default:
        if (trace_.active()) trace_.line("EvalArg(default)=0");
        return 0;
    }
}

// ---- Variables

std::uint32_t Interpreter::evaluateIndex(const NameSite& site) {
    const char* text = scanner_.text();
    // The index sits in brackets after the name. For example, with "ab[i]" at position 10,
    // nameLength is 2, open is 12 and close is 14.
    const std::uint32_t open = site.pos + site.nameLength;
    // The first evaluation scans the bracket's contents and keeps the result in the site. The
    // argument must end exactly at the closing bracket, otherwise the whole bracketed part is
    // reported as a syntax error.
    if (!site.indexKnown) {
        const std::uint32_t close = site.pos + site.length - 1;
        const ScannedArgument a =
            scanner_.classifyArgument(scanner_.skipBlanks(open + 1), scanner_.end());
        if (a.slot.kind == ArgKind::None || a.next != close)
            failAt(ScriptError::CommandSyntax, text + open, site.length - site.nameLength);
        site.index = a.slot;
        site.indexKnown = true;
    }
    // The nesting is entered and the call mode switched as in evaluate, and both are undone only
    // after a successful evaluation.
    enterNesting(open);
    const CallMode saved = callMode_;
    callMode_ = CallMode::Argument;
    Slot r;
    switch (site.index.kind) {
    case ArgKind::Call: executeCall(site.index.pos, r); break;
    case ArgKind::Expression:
        if (!site.indexExpression)
            site.indexExpression = &expressionAt(site.index.pos, site.index.length);
        r.setNumber(evaluateExpression(*this, *site.indexExpression));
        break;
    case ArgKind::Name:
        if (!site.indexName) site.indexName = &nameSiteAt(site.index.pos, site.index.length);
        resolveName(*site.indexName, r);
        break;
    // Literal or empty indexes are rejected with the same error as string results.
    default: fail(ScriptError::CannotBeString);
    }
    if (isString(r.kind())) fail(ScriptError::CannotBeString);
    callMode_ = saved;
    leaveNesting();
    if (trace_.active()) trace_.line("...array index= %d", r.value().number);
    return static_cast<std::uint32_t>(r.value().number);
}

std::uint32_t Interpreter::findForRead(const NameSite& site, std::uint32_t index,
                                       bool& isParameter) {
    // Only names without an index cache their entry. The cache holds only while its generation
    // equals lookupGeneration_, which truncateVariables raises when entries go away.
    if (!site.hasIndex && site.generation == lookupGeneration_) {
        isParameter = site.parameter;
        return site.entry;
    }
    const char* text = scanner_.text();
    std::uint32_t found = kNoEntry;
    isParameter = false;
    // Parameters are found by name alone when read, by name and index (0) when assigned.
    if (inFunction_) {
        // Inside a function, parameters are searched first, matched by name length and bytes. A
        // parameter therefore hides a variable of the same name.
        for (std::uint32_t k = 0; k < params_.size(); ++k) {
            const Parameter& p = params_[k];
            if (p.nameLength == site.nameLength &&
                std::memcmp(text + p.nameOffset, text + site.pos, site.nameLength) == 0) {
                found = k;
                isParameter = true;
                break;
            }
        }
    }
    if (found == kNoEntry) found = variables_.find(text, site.pos, site.nameLength, index);
    // A lookup that fails is never cached, so a variable created later is found next time.
    if (found != kNoEntry && !site.hasIndex) {
        site.generation = lookupGeneration_;
        site.entry = found;
        site.parameter = isParameter;
    }
    return found;
}

void Interpreter::resolveVariable(const NameSite& site, Slot& out) {
    const std::uint32_t index = site.hasIndex ? evaluateIndex(site) : 0;
    bool isParameter = false;
    const std::uint32_t e = findForRead(site, index, isParameter);
    if (e == kNoEntry) fail(ScriptError::VariableNotFound);
    if (isParameter)
        out.assign(params_[e].value);
    else
        out.set(variables_.value(e, scanner_.text()));
}

void Interpreter::truncateVariables(std::uint32_t count) {
    // The cached entries become stale only when truncate reports that it removed something.
    if (variables_.truncate(count)) ++lookupGeneration_;
}

void Interpreter::storeRegister(int cell, const ScriptValue& value) {
    if (cell == kBadRegister) fail(ScriptError::RegisterNumber);
    // A register takes only integer kinds. The mismatch box shows Number as the expected kind.
    if (!isInteger(value.kind))
        failWithBox(scriptErrorText(ScriptError::ArgumentsMustMatch),
                    mismatchText(ValueKind::Number, value.kind));
    lasting_.registers.cells[cell] = value.number;
}

void Interpreter::assign(const ScriptValue& target, const ScriptValue& value) {
    // Numbers and flags cannot be targets. A string target is accepted only when its text names a
    // register.
    if (isInteger(target.kind)) fail(ScriptError::MustBeVariable);
    if (isString(target.kind) && target.length) {
        const int cell = registerCell(target.text, target.length);
        if (cell != kNotRegister) return storeRegister(cell, value);
    }
    if (target.kind != ValueKind::Name) fail(ScriptError::MustBeVariable);
    const char* text = scanner_.text();
    const NameSite& site =
        target.site ? *target.site
                    : nameSiteAt(static_cast<std::uint32_t>(target.text - text), target.length);
    if (site.cls == NameClass::Register) return storeRegister(site.value, value);
    if (site.cls == NameClass::BadRegister) return storeRegister(kBadRegister, value);
    const std::uint32_t index = site.hasIndex ? evaluateIndex(site) : 0;
    bool isParameter = false;
    std::uint32_t e = kNoEntry;
    // Unindexed names and index 0 go through findForRead, which covers parameters and the cache. A
    // nonzero index searches the variable table alone, so parameters are never indexed.
    if (!site.hasIndex || index == 0) {
        e = findForRead(site, index, isParameter);
    } else {
        e = variables_.find(text, site.pos, site.nameLength, index);
    }
    if (e != kNoEntry) {
        const ValueKind k = isParameter ? params_[e].value.kind() : variables_[e].valueKind();
        // The kinds are checked before anything is stored. An Unset entry takes any kind, and that
        // first store is traced as "init".
        if (!kindsMatch(k, value.kind))
            failWithBox(scriptErrorText(ScriptError::ArgumentsMustMatch), mismatchText(k, value.kind));
        if (k == ValueKind::Unset && trace_.active())
            trace_.line("...init %.*s", static_cast<int>(site.nameLength), text + site.pos);
        if (isParameter)
            params_[e].value.set(value);
        else
            variables_.store(e, value, text);
        return;
    }
    // A new variable of index 0, whatever index the target named.
    if (!variables_.append(site.pos, site.nameLength, ValueKind::Number, 1))
        fail(ScriptError::AllocateFailed);
    variables_.store(variables_.size() - 1, value, text);
    if (trace_.active()) trace_.line("...created single variable");
}

void Interpreter::declareArray(const ScriptValue& target, std::int32_t count) {
    if (target.kind != ValueKind::Name) fail(ScriptError::MustBeVariable);
    const char* text = scanner_.text();
    const NameSite& site =
        target.site ? *target.site
                    : nameSiteAt(static_cast<std::uint32_t>(target.text - text), target.length);
    bool isParameter = false;
    // findForRead writes its cache into the site it is given. Using this copy keeps the shared
    // site's cache untouched and looks up the name at index 0.
    NameSite plain = site; // the name alone: index 0
    plain.hasIndex = false;
    plain.generation = 0;
    // Any existing parameter or variable of that name, with or without an index, stops the
    // declaration.
    if (findForRead(plain, 0, isParameter) != kNoEntry) fail(ScriptError::ArrayDefined);
    // A negative count is reported as an allocation failure. Elements start Unset, so the first
    // assignment to each one fixes its kind.
    if (count < 0 ||
        !variables_.append(site.pos, site.nameLength, ValueKind::Unset,
                           static_cast<std::uint64_t>(count)))
        fail(ScriptError::AllocateFailed);
}

} // namespace quillet::script
