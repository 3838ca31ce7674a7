// Shared memory between processes of one user: the named block and gettable objects.
#pragma once

#include "return_codes.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

inline constexpr std::size_t kNamedBlockSize = 4096;

// A mapping of shared memory: the named block (a file in this user's private runtime folder), a
// private block, or a POSIX shared memory object. Unmapping it "frees" it for this process; an
// owner also removes the object's name, so no later process can reach it.
class SharedMemory {
public:
    SharedMemory() = default;
    ~SharedMemory();
    SharedMemory(SharedMemory&& other) noexcept;
    SharedMemory& operator=(SharedMemory&& other) noexcept;
    SharedMemory(const SharedMemory&) = delete;
    SharedMemory& operator=(const SharedMemory&) = delete;

    char* data() const { return data_; }
    std::size_t size() const { return size_; }
    bool mapped() const { return data_ != nullptr; }
    const std::string& name() const { return name_; }
    // Unmaps; an owner removes the name too.
    void release();

private:
    friend ReturnCode openNamedBlock(SharedMemory&, bool&, const std::string&, std::size_t,
                                     const std::function<void(char*)>&,
                                     const std::function<bool(const char*)>&);
    friend ReturnCode makePrivateBlock(SharedMemory&, std::size_t,
                                       const std::function<void(char*)>&);
    friend ReturnCode createGettable(std::size_t, SharedMemory&, std::uint32_t&);
    friend ReturnCode openGettable(std::uint32_t, std::size_t, SharedMemory&);

    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::string name_;
    bool owner_ = false;
    // Kept open while mapped: its lock tells other processes that this one uses the memory.
    int fd_ = -1;
};

// "<link folder>/QUILLET.SHM" ($XDG_RUNTIME_DIR/westholm, or /tmp/westholm-<uid>): the editor
// copies' shared block of this user, in a folder no other user may enter.
std::string namedBlockName();

// Maps the named block at `path` (a file), making it (mode 0600, `size` bytes set up by
// `initialise`) when it does not exist; `created` tells whether it was made. The folder must be
// this user's alone (a private folder, made 0700 when missing): otherwise 5, and nothing is
// made. Every process that maps the block holds a shared lock on it; a maker holds an exclusive
// one while it sets the block up, so an opener never finds a half-made block. A block no running
// process holds that is too small, or that `valid` rejects, is damaged (left by a process killed
// while making it, or spoilt): it is set up afresh as a made one. One that other processes hold
// is used as it is (24 when too small; the caller checks its contents).
ReturnCode openNamedBlock(SharedMemory& out, bool& created, const std::string& path,
                          std::size_t size = kNamedBlockSize,
                          const std::function<void(char*)>& initialise = {},
                          const std::function<bool(const char*)>& valid = {});

// A block of `size` bytes set up by `initialise` that no other process shares: what a copy uses
// when the named block cannot be had safely.
ReturnCode makePrivateBlock(SharedMemory& out, std::size_t size,
                            const std::function<void(char*)>& initialise = {});

// The name of the gettable object `id` of this user: "/westholm.<uid>.<id>".
std::string gettableName(std::uint32_t id);
// Creates a gettable object of `size` zero bytes (O_EXCL, mode 0600, a random non-zero id) and
// maps it; the owner's SharedMemory removes the name when released, and holds a lock on it for as
// long as it lives. The first creation of a process first removes the objects of this user whose
// owner is gone (removeOrphanedGettables).
ReturnCode createGettable(std::size_t size, SharedMemory& out, std::uint32_t& id);
// Removes this user's gettable objects (in `folder`, where the system keeps shared memory objects)
// whose owner is gone: those no process holds the owner's lock on, or that stayed empty (their
// maker killed while making them). Only objects unchanged for `minimumAge` are looked at, so
// one being made just now is never taken for a dead one. How many were removed.
int removeOrphanedGettables(const std::string& folder = "/dev/shm",
                            std::chrono::seconds minimumAge = std::chrono::seconds(60));
// The receiver's side: maps object `id` read-write after checking that it belongs to this user,
// is open to no one else and is exactly `size` bytes (24 otherwise; 2 when it is gone).
ReturnCode openGettable(std::uint32_t id, std::size_t size, SharedMemory& out);

// The text in a fixed field, up to its first NUL; nothing when the field holds no NUL (a value
// from shared memory that is not terminated within its field must not be used).
std::optional<std::string_view> terminatedText(const char* field, std::size_t fieldSize);
// Stores `text` with its NUL in a field, the rest zeroed; false (field untouched) when it does
// not fit.
bool storeTerminated(char* field, std::size_t fieldSize, std::string_view text);

} // namespace platform
