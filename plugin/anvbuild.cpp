// libanvbuild.so: the five entries of the KEDGE interface and the table that binds them by
// ordinal. Nothing is thrown across them.
#include "plugin/plugin_core.h"

// C linkage keeps the names unmangled, and default visibility exports them even when the library
// is built with hidden symbols by default.
#define ANVBUILD_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

anvbuild::PluginCore& core() {
    // One core serves every entry and is built on the first call; C++ runs the initialisation of a
    // function-local static once, even across threads.
    static anvbuild::PluginCore instance;
    return instance;
}

} // namespace

ANVBUILD_EXPORT void StartDLLThread(KedgeHandle frame, void* module, int32_t* running,
                                    uint32_t* threadId) {
    try {
        core().start(frame, module, running, threadId);
    } catch (...) {
        // No exception may cross the C boundary; when one is caught, the host is told the thread
        // does not run.
        if (running) *running = 0;
    }
}

ANVBUILD_EXPORT int32_t KillDLLThread(int32_t) {
    try {
        return core().kill();
    } catch (...) {
        return 0;
    }
}

ANVBUILD_EXPORT void ReportDLLErrors(KedgeHandle window, KedgeShareDescriptor* output,
                                     int32_t failed) {
    try {
        core().reportErrors(window, output, failed);
    } catch (...) {
    }
}

ANVBUILD_EXPORT int32_t ReportDLLFunc(KedgeHostServices* services, const char* text,
                                      int32_t pass) {
    try {
        return core().reportFunc(services, text, pass);
    } catch (...) {
        return 0;
    }
}

ANVBUILD_EXPORT void ReportDLLStat(char* text1, char* text2, char* text3) {
    try {
        core().reportStat(text1, text2, text3);
    } catch (...) {
    }
}

// Each entry is cast to the one entry type the table holds, so the host must call it through its
// real signature; the pair of zero and null ends the table.
ANVBUILD_EXPORT const KedgeOrdinal kedgeOrdinals[] = {
    {KEDGE_ORDINAL_START, reinterpret_cast<KedgeEntry>(&StartDLLThread)},
    {KEDGE_ORDINAL_KILL, reinterpret_cast<KedgeEntry>(&KillDLLThread)},
    {KEDGE_ORDINAL_ERRORS, reinterpret_cast<KedgeEntry>(&ReportDLLErrors)},
    {KEDGE_ORDINAL_FUNC, reinterpret_cast<KedgeEntry>(&ReportDLLFunc)},
    {KEDGE_ORDINAL_STAT, reinterpret_cast<KedgeEntry>(&ReportDLLStat)},
    {0, nullptr},
};
