// Growable areas: whole pages committed on demand, a warning near the end, a fatal report on
// failure.
#include "grow_area.h"

namespace anvil {

using platform::kPageSize;

platform::ReturnCode GrowArea::reserve(std::size_t size, AreaObserver* observer) {
    // A new reserve starts with nothing committed or used, whatever the area held before.
    observer_ = observer;
    committed_ = 0;
    used_ = 0;
    return region_.reserve(size);
}

bool GrowArea::grow(std::size_t bytes) {
    std::size_t have = committed();
    // Called only when bytes exceeds what is committed. With 4096-byte pages, have 8192 and bytes
    // 10000 add one page (12288); bytes 12288 add two.
    std::size_t pages = (bytes - have) / kPageSize + 1;
    std::size_t add = pages * kPageSize;
    std::size_t limit = reserved();
    // The warning comes before the commit is tried; a reserve no larger than the margin never
    // warns.
    if (observer_ && limit > kLowMemoryMargin && have + add >= limit - kLowMemoryMargin)
        observer_->lowMemory(*this);
    platform::ReturnCode code =
        add <= limit - have ? region_.commit(have, add) : platform::rc::NotEnoughMemory;
    if (code != platform::rc::NoError) {
        if (observer_) observer_->commitFailed(*this, code);
        return false;
    }
    // committed_ moves only after a successful commit.
    committed_ = have + add;
    return true;
}

void GrowArea::decommitAll() {
    if (committed() > 0) region_.decommit(0, committed());
    committed_ = 0;
    used_ = 0;
}

} // namespace anvil
