// The "Jobs" setting: how many commands of independent targets a make runs at once.
#pragma once

#include "platform/profile.h"

#include <functional>
#include <optional>

class QWidget;

namespace anvil {

// "Jobs" in the profile; 1 when missing or out of range.
int readJobs(platform::Profile& profile);
platform::ReturnCode saveJobs(platform::Profile& profile, int jobs);
// Asks for the number of jobs, 1 to kMaxJobs, with OK, Cancel and Help (which calls `help`);
// nothing when cancelled.
std::optional<int> askJobs(QWidget* parent, int current, const std::function<void()>& help);

} // namespace anvil
