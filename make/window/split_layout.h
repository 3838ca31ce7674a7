// How the client area is shared by the Status and Results windows: level, emphasis and labels.
#pragma once

#include <string>

namespace anvil {

inline constexpr int kMaxSplitLevel = 5;

// Where each part of the client goes, from the top, in pixels.
struct SplitAreas {
    int statusLabelTop, statusTop, statusHeight;
    int resultsLabelTop, resultsTop, resultsHeight;
};

// The split level L (0-5) and the Results emphasis: the Results window gets R tenths of the
// height, R = 5 - L normally and 5 + L with emphasis.
class SplitLayout {
public:
    int level() const { return level_; }
    // Out-of-range levels (a damaged profile) fall back to 0.
    void setLevel(int level) { level_ = level >= 0 && level <= kMaxSplitLevel ? level : 0; }
    bool emphasis() const { return emphasis_; }
    void setEmphasis(bool on) { emphasis_ = on; }

    bool grow();   // "+%": false at the top level
    bool shrink(); // "-%": false at level 0
    void swap() { emphasis_ = !emphasis_; }

    int resultsTenths() const { return emphasis_ ? 5 + level_ : 5 - level_; }
    // " 7" + "0% Results:- " for R = 7; the Status label likewise with 10 - R.
    std::string resultsLabel() const;
    std::string statusLabel() const;

    // Status label at the top, the Status window below it, the Results label above the Results
    // window at the bottom; each window is its share of `height` less one label height.
    SplitAreas areas(int height, int labelHeight) const;

private:
    int level_ = 0;
    bool emphasis_ = false;
};

} // namespace anvil
