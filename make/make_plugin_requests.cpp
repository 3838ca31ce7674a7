// The client window's answers to the plug-in's commands and queries.
#include "make/make_plugin_requests.h"

#include "platform/paths.h"
#include "platform/shared_block.h"

#include <cstring>

namespace anvil {

PluginRequests::PluginRequests(MakeEngine& engine, PluginHostSide& host, std::string includeFile)
    : engine_(engine), host_(host), includeFile_(std::move(includeFile)) {}

bool PluginRequests::idle() {
    // The host, the engine's busy flag and its pass number must all show rest before a
    // state-changing command is carried out.
    return host_.idle() && !engine_.busy() && engine_.passNumber() == kIdle;
}

std::intptr_t PluginRequests::message(std::uint32_t message, std::uintptr_t mp1,
                                      std::uintptr_t mp2) {
    switch (message) {
    case KEDGE_WM_REQUEST:
        return command(mp1, mp2);
    case KEDGE_WM_QUERY:
        return query(mp1, mp2);
    default:
        return 0;
    }
}

std::intptr_t PluginRequests::command(std::uintptr_t mp1, std::uintptr_t mp2) {
    // Until setLinked(true), every command, including unknown ones, answers 0 and is dropped.
    if (!linked_) return 0;
    // Only the low word of mp1 selects the command; the full mp1 is still passed on for unknown
    // codes.
    const std::uint32_t code = mp1 & 0xFFFF;
    switch (code) {
    case KEDGE_CAPTURE_SELECTION:
        if (idle()) engine_.setCaptureSelection(static_cast<int>(mp2 & 0xFFFF));
        return 0;
    case KEDGE_COLLECT_FILES:
        // A low word of 0 in mp2 collects all files; any other value collects only source files.
        if (idle()) host_.collectFiles((mp2 & 0xFFFF) == 0 ? FilesMode::All : FilesMode::Source);
        return 0;
    case KEDGE_DISCARD_FILES:
        // Discarding depends only on the engine's pass, not on the host's jobs or the busy flag.
        if (engine_.passNumber() == kIdle) engine_.discardFiles();
        return 0;
    case KEDGE_PLUGIN_WINDOW:
        // A value of 0 stops menu forwarding.
        pluginWindow_ = static_cast<KedgeHandle>(mp2);
        return 0;
    case KEDGE_STATUS_TEXT:
        if (mp2 && idle()) engine_.pluginStatus(reinterpret_cast<const char*>(mp2));
        return 0;
    case KEDGE_SET_MENU_STATE: {
        if (!idle()) return 0;
        // Example: mp2 0x00020005 gives id 5 and state 2.
        int id = static_cast<int>(mp2 & 0xFFFF), state = static_cast<int>(mp2 >> 16 & 0xFFFF);
        return engine_.setMenuState(id, state) ? 0 : -1;
    }
    default:
        return host_.command(static_cast<std::uint32_t>(mp1), mp2);
    }
}

std::intptr_t PluginRequests::storeText(std::uintptr_t buffer, std::size_t size,
                                        const std::string& text) {
    char* out = reinterpret_cast<char*>(buffer);
    // A null buffer or one of zero bytes gets no text and answers 0.
    if (!out || size == 0) return 0;
    if (!platform::storeTerminated(out, size, text)) {
        // The whole buffer is cleared so the plug-in never reads part of a text.
        std::memset(out, 0, size);
        return 0;
    }
    return static_cast<std::intptr_t>(text.size());
}

std::intptr_t PluginRequests::query(std::uintptr_t mp1, std::uintptr_t mp2) {
    const std::uint32_t code = mp1 & 0xFFFF;
    // The high word gives the buffer's size for text queries and the window's index for the window
    // query.
    const std::uint32_t high = static_cast<std::uint32_t>(mp1 >> 16 & 0xFFFF);
    // Every query writes through mp2, so a null pointer answers 0 at once.
    if (!mp2) return 0;
    auto storeFlag = [mp2](bool flag) {
        std::int32_t value = flag ? 1 : 0;
        std::memcpy(reinterpret_cast<void*>(mp2), &value, sizeof value);
        // The answer is the number of bytes written, 4 for the 32-bit flag.
        return std::intptr_t(sizeof value);
    };
    switch (code) {
    case KEDGE_QUERY_IDLE:
        return storeFlag(idle());
    case KEDGE_QUERY_ABORT:
        return storeFlag(engine_.aborted());
    case KEDGE_QUERY_FIND_FILE: {
        const char* in = reinterpret_cast<const char*>(mp2);
        // The same buffer carries the name in and the found path out; the name is copied first,
        // bounded by the buffer size.
        std::string name(in, strnlen(in, high));
        return storeText(mp2, high, engine_.findFile(name));
    }
    case KEDGE_QUERY_MAKE_FILE: {
        const std::string& file = engine_.makeFileName();
        // An empty make-file name is answered as empty rather than being resolved to the run path.
        std::string full = file.empty() ? file : platform::resolvePath(engine_.runPath(), file);
        return storeText(mp2, high, full);
    }
    case KEDGE_QUERY_INCLUDE_FILE:
        return storeText(mp2, high, includeFile_);
    case KEDGE_QUERY_WINDOW: {
        // An index outside the frame-to-focus range yields 0 without asking the host.
        KedgeHandle handle = high >= KEDGE_WINDOW_FRAME && high <= KEDGE_WINDOW_FOCUS
                                 ? host_.window(static_cast<int>(high))
                                 : 0;
        // The handle is written even when it is 0; the answer is 0 then.
        std::memcpy(reinterpret_cast<void*>(mp2), &handle, sizeof handle);
        return handle ? std::intptr_t(sizeof handle) : 0;
    }
    case KEDGE_QUERY_MENU_HEADER:
    case KEDGE_QUERY_MENU_ITEM:
        return engine_.queryMenu(*reinterpret_cast<KedgeMenuRequest*>(mp2),
                                 code == KEDGE_QUERY_MENU_HEADER ? KEDGE_MENU_HEADER
                                                                 : KEDGE_MENU_ITEM)
                   ? 1
                   : 0;
    default:
        return 0;
    }
}

} // namespace anvil
