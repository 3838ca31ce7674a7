// Profiles: applications holding keys with binary values, kept in a readable text file.
#pragma once

#include "return_codes.h"

#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

namespace platform {

// One profile file. Every query sees the file as it is on disk now (it is read again when it
// changed, so two programs sharing the user profile see each other's writes). Every write reads
// the file afresh under a lock on its folder, changes the one value and replaces the file
// atomically: a temporary file in the same folder is written, flushed to disk and renamed over
// the profile, so a crash never leaves a broken profile behind. A damaged file is read as far as
// it makes sense: lines that cannot be read are ignored. Safe to use from several threads.
class Profile {
public:
    explicit Profile(std::string path);
    Profile(const Profile&) = delete;
    Profile& operator=(const Profile&) = delete;

    // $XDG_CONFIG_HOME/westholm/user.ini (default ~/.config/westholm/user.ini).
    static std::string userProfilePath();

    // Creates the file, with its folder, when it is missing. Returns 0 or the failure's code.
    ReturnCode create();
    const std::string& path() const { return path_; }

    // The stored bytes, or nothing when the application or key is missing.
    std::optional<std::string> queryData(std::string_view app, std::string_view key);
    std::optional<std::size_t> querySize(std::string_view app, std::string_view key);
    // The value only when it is exactly `size` bytes; a value of another size counts as missing.
    bool queryExact(std::string_view app, std::string_view key, void* data, std::size_t size);
    // The value up to its first NUL, or `fallback` when missing.
    std::string queryString(std::string_view app, std::string_view key,
                            std::string_view fallback = {});
    // The string value read as a signed decimal number (0 when it holds no digits), or
    // `fallback` when missing.
    long queryInt(std::string_view app, std::string_view key, long fallback = 0);
    // The applications, or the keys of one application, in the order they were first written.
    std::vector<std::string> applications();
    std::vector<std::string> keys(std::string_view app);

    // Stores the bytes as they are.
    ReturnCode writeData(std::string_view app, std::string_view key, std::string_view data);
    // Stores the text followed by a NUL, as strings are kept.
    ReturnCode writeString(std::string_view app, std::string_view key, std::string_view text);
    // Removes one key; an application left without keys goes too.
    ReturnCode removeKey(std::string_view app, std::string_view key);
    ReturnCode removeApplication(std::string_view app);

    struct Key {
        std::string name;
        std::string value;
    };
    struct Application {
        std::string name;
        std::vector<Key> keys;
    };
    using Contents = std::vector<Application>;

    // The text form of a profile, and reading it back (unreadable lines are skipped).
    static std::string format(const Contents& contents);
    static Contents parse(std::string_view text);

private:
    struct FileId {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = -1;
        long long modified = 0;
        bool operator==(const FileId&) const = default;
    };
    void refresh();
    const Key* find(std::string_view app, std::string_view key);
    ReturnCode change(const std::function<void(Contents&)>& edit);

    std::string path_;
    std::mutex mutex_;
    Contents contents_;
    std::optional<FileId> loaded_;
};

} // namespace platform
