// Shared memory between processes of one user: the named block and gettable objects.
#pragma once

#include "return_codes.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

inline constexpr std::size_t kNamedBlockSize = 4096;

// A mapping of a POSIX shared memory object. Unmapping it "frees" it for this process; an owner
// also removes the object's name, so no later process can reach it.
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
                                     const std::function<void(char*)>&);
    friend ReturnCode createGettable(std::size_t, SharedMemory&, std::uint32_t&);
    friend ReturnCode openGettable(std::uint32_t, std::size_t, SharedMemory&);

    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::string name_;
    bool owner_ = false;
};

// "/QUILLET.SHM.<uid>": the editor copies' shared block of this user.
std::string namedBlockName();

// Maps the named block `name`, creating it (mode 0600, `size` zero bytes) when it does not exist;
// `created` tells which. A creator runs `initialise` on the new bytes before any other process can
// see them (others wait on a lock), so an opener never finds a half-made block. A block that
// belongs to another user or is open to others is refused with 5; one smaller than `size` with 24.
ReturnCode openNamedBlock(SharedMemory& out, bool& created, const std::string& name,
                          std::size_t size = kNamedBlockSize,
                          const std::function<void(char*)>& initialise = {});

// The name of the gettable object `id` of this user: "/westholm.<uid>.<id>".
std::string gettableName(std::uint32_t id);
// Creates a gettable object of `size` zero bytes (O_EXCL, mode 0600, a random non-zero id) and
// maps it; the owner's SharedMemory removes the name when released.
ReturnCode createGettable(std::size_t size, SharedMemory& out, std::uint32_t& id);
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
