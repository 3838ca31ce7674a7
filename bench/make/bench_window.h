// The engine window the make benchmarks give anvil's engine: it shows nothing, says what a box
// or a fatal error would have shown on standard error, and ends the benchmark on a fatal error.
#pragma once

#include "make/engine_window.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace bench {

class QuietWindow : public anvil::EngineWindow {
public:
    void status(std::string_view) override {}
    void clearStatus() override {}
    void results(std::string_view) override {}
    void clearResults() override {}
    std::string resultsText() override { return {}; }
    int messageBox(std::string_view text, std::string_view, int) override {
        std::fprintf(stderr, "message box: %.*s\n", int(text.size()), text.data());
        return anvil::mb::IdOk;
    }
    void alarm(anvil::Alarm) override {}
    void menusChanged() override {}
    void busyChanged(bool) override {}
    void fatal(std::string_view, std::string_view text) override {
        std::fprintf(stderr, "fatal: %.*s\n", int(text.size()), text.data());
        std::exit(2);
    }
};

} // namespace bench
