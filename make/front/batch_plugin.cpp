// The plug-in in batch mode.
#include "make/front/batch_plugin.h"

namespace anvil {

// window_ starts with send as its message function and this object as its owner, so the handle
// given to the plug-in leads back here.
BatchPlugin::BatchPlugin(MakeEngine& engine, EngineWindow& window, const std::string& includeFile)
    : engine_(engine), engineWindow_(window), requests_(engine, *this, includeFile),
      window_{{&BatchPlugin::send}, this} {}

std::intptr_t BatchPlugin::send(KedgeWindow* window, std::uint32_t message, std::uintptr_t mp1,
                                std::uintptr_t mp2) {
    // handle() hands out the address of window_, whose first member is the KedgeWindow, so the
    // pointer the plug-in passes back can be read as the whole Window to reach its owner.
    BatchPlugin* self = reinterpret_cast<Window*>(window)->owner;
    return self->requests_.message(message, mp1, mp2);
}

KedgeHandle BatchPlugin::window(int which) {
    // The frame and the client are the one window the requests go to; there is no other.
    return which == KEDGE_WINDOW_FRAME || which == KEDGE_WINDOW_CLIENT ? handle() : 0;
}

void BatchPlugin::start(const std::string& name, const std::vector<std::string>& folders) {
    if (!module_.load(name, folders, engineWindow_)) {
        failed_ = true;
        return;
    }
    // Requests are accepted before the module's start runs, and refused again if that start fails.
    requests_.setLinked(true);
    if (!module_.start(handle(), engineWindow_)) {
        requests_.setLinked(false);
        failed_ = true;
        return;
    }
    // The engine is given the plug-in's entries only after a successful start.
    engine_.linkPlugin(module_.entries(handle()));
}

void BatchPlugin::stop() {
    // The destructor also calls stop(), so a second call, or one after a failed start, does
    // nothing.
    if (!module_.linked()) return;
    engine_.linkPlugin({});
    // The engine drops the entries before the module is killed.
    module_.kill();
    requests_.setLinked(false);
}

} // namespace anvil
