// Lends a buffer's open descriptor to the platform's File calls without taking it over.
#pragma once

#include "platform/files.h"

#include <string>

namespace quillet {

class BorrowedFile {
public:
    BorrowedFile(int fd, const std::string& path) {
        file_.adopt(fd, path, platform::Access::ReadWrite);
    }
    ~BorrowedFile() { file_.release(); }
    BorrowedFile(const BorrowedFile&) = delete;
    BorrowedFile& operator=(const BorrowedFile&) = delete;

    platform::File& file() { return file_; }

private:
    platform::File file_;
};

} // namespace quillet
