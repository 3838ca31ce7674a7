// The "Jobs" setting: how many commands of independent targets a make runs at once.
#pragma once

#include "platform/profile.h"

#include <optional>

class QWidget;

namespace anvil {

// "Jobs" in the profile; 1 when missing or out of range.
int readJobs(platform::Profile& profile);
platform::ReturnCode saveJobs(platform::Profile& profile, int jobs);
// Asks for the number of jobs, 1 to kMaxJobs; nothing when cancelled.
std::optional<int> askJobs(QWidget* parent, int current);

} // namespace anvil
