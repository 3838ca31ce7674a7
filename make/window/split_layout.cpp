// The split of the client area between the Status and Results windows.
#include "make/window/split_layout.h"

#include <algorithm>
#include <cstdio>

namespace anvil {

namespace {

// "%2d" pads to two columns (7 gives " 7", 10 gives "10"), so for R = 7 the Results label reads "
// 70% Results:- ".
std::string label(int tenths, const char* text) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%2d%s", tenths, text);
    return buffer;
}

} // namespace

bool SplitLayout::grow() {
    // At either bound the level stays as it is and the caller gets false.
    if (level_ >= kMaxSplitLevel) return false;
    ++level_;
    return true;
}

bool SplitLayout::shrink() {
    if (level_ <= 0) return false;
    --level_;
    return true;
}

std::string SplitLayout::resultsLabel() const {
    return label(resultsTenths(), "0% Results:- ");
}

std::string SplitLayout::statusLabel() const {
    return label(10 - resultsTenths(), "0% Status:-  ");
}

// For height 400, R = 7 and labels 20 high: the Results block is 280 and the Status block 120, so
// the Status window gets 100 pixels from 20, and the Results label sits at 120 with a window of
// 260 from 140; the truncated remainder goes to Status, and a negative height counts as 0.
SplitAreas SplitLayout::areas(int height, int labelHeight) const {
    height = std::max(height, 0);
    int resultsBlock = height * resultsTenths() / 10;
    int statusBlock = height - resultsBlock;
    SplitAreas a;
    a.statusLabelTop = 0;
    a.statusTop = labelHeight;
    a.statusHeight = std::max(statusBlock - labelHeight, 0);
    a.resultsLabelTop = statusBlock;
    a.resultsTop = statusBlock + labelHeight;
    a.resultsHeight = std::max(resultsBlock - labelHeight, 0);
    return a;
}

} // namespace anvil
