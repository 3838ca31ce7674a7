// Small plug-ins for the host's tests: one that binds only two of its entries
// (KEDGE_PARTIAL), and one whose start reports failure and counts every later call.
#include "plugin/kedge_interface.h"

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {
int calls = 0;
}

EXPORT void fakeStart(KedgeHandle, void*, int32_t* running, uint32_t* thread) {
    *running = 0;
    *thread = 0;
}
EXPORT int32_t fakeKill(int32_t) {
    return ++calls;
}
EXPORT void fakeErrors(KedgeHandle, KedgeShareDescriptor*, int32_t) {
    ++calls;
}
EXPORT int32_t fakeFunc(KedgeHostServices*, const char*, int32_t) {
    ++calls;
    return 0;
}
EXPORT void fakeStat(char* a, char*, char*) {
    a[0] = static_cast<char>('0' + ++calls);
    a[1] = '\0';
}
// How many calls came after the start.
EXPORT int fakeCalls() {
    return calls;
}

EXPORT const KedgeOrdinal kedgeOrdinals[] = {
    {KEDGE_ORDINAL_START, reinterpret_cast<KedgeEntry>(&fakeStart)},
    {KEDGE_ORDINAL_KILL, reinterpret_cast<KedgeEntry>(&fakeKill)},
#ifndef KEDGE_PARTIAL
    {KEDGE_ORDINAL_ERRORS, reinterpret_cast<KedgeEntry>(&fakeErrors)},
    {KEDGE_ORDINAL_FUNC, reinterpret_cast<KedgeEntry>(&fakeFunc)},
    {KEDGE_ORDINAL_STAT, reinterpret_cast<KedgeEntry>(&fakeStat)},
#endif
    {0, nullptr},
};
