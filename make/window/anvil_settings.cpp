// anvil's settings read from and written to the user profile, with the exact-size rules.
#include "make/window/anvil_settings.h"

#include <cstring>

namespace anvil {

AnvilSettings readSettings(platform::Profile& profile) {
    AnvilSettings s;
    std::int32_t size[2];
    // The screen size is taken only when the stored value is exactly 8 bytes: two 32-bit ints,
    // width then height, as saveScreenSize writes them.
    if (profile.queryExact(kProfileApplication, "Screen Size", size, sizeof size))
        s.screenSize = WindowSize{size[0], size[1]};
    std::uint8_t kick;
    // A stored Kick above 5 is ignored, leaving the default 0.
    if (profile.queryExact(kProfileApplication, "Kick", &kick, 1) && kick <= 5) s.splitLevel = kick;
    std::uint8_t flags;
    if (profile.queryExact(kProfileApplication, "Verify Flags", &flags, 1)) s.verifyFlags = flags;
    // The default folder is passed as the fallback, so a missing entry keeps it.
    s.backupPath = profile.queryString(kProfileApplication, "Backup Path", s.backupPath);
    return s;
}

platform::ReturnCode saveScreenSize(platform::Profile& profile, WindowSize size, int splitLevel) {
    char bytes[8];
    // Raw host-order bytes, width at offset 0 and height at offset 4, which readSettings copies
    // back into an int32[2].
    std::memcpy(bytes, &size.width, 4);
    std::memcpy(bytes + 4, &size.height, 4);
    platform::ReturnCode code =
        profile.writeData(kProfileApplication, "Screen Size", std::string_view(bytes, 8));
    // When the size fails to write, Kick is not written and the first error is returned.
    if (code != platform::rc::NoError) return code;
    // Only the low byte is kept. readSettings accepts 0 to 5 and drops anything else.
    char kick = static_cast<char>(splitLevel);
    return profile.writeData(kProfileApplication, "Kick", std::string_view(&kick, 1));
}

platform::ReturnCode saveBackupOptions(platform::Profile& profile, std::uint8_t verifyFlags,
                                       const std::string& backupPath) {
    char flags = static_cast<char>(verifyFlags);
    platform::ReturnCode code =
        profile.writeData(kProfileApplication, "Verify Flags", std::string_view(&flags, 1));
    // Verify Flags is written before the path, so a failed flags write leaves the stored path
    // unchanged.
    if (code != platform::rc::NoError) return code;
    return profile.writeString(kProfileApplication, "Backup Path", backupPath);
}

} // namespace anvil
