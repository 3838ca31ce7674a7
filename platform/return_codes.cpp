// System return codes: the errno table and one text per code.
#include "return_codes.h"

#include <cerrno>
#include <string>

namespace platform {

// Maps an errno value to a return code, and several values share one code. Example: EDQUOT gives
// DiskFull (112).
ReturnCode fromErrno(int e) {
    switch (e) {
    case 0: return rc::NoError;
    case ENOENT: return rc::FileNotFound;
    // A path part that is not a folder, and a chain of too many links, both read as path not found
    // (3).
    case ENOTDIR: return rc::PathNotFound;
    case ELOOP: return rc::PathNotFound;
    case EMFILE:
    case ENFILE: return rc::TooManyOpenFiles;
    // Permission refusals, and a folder where a file was wanted, all become AccessDenied (5).
    case EACCES:
    case EPERM:
    case EISDIR: return rc::AccessDenied;
    case EROFS: return rc::WriteProtect;
    case EBADF: return rc::InvalidHandle;
    case ENOMEM: return rc::NotEnoughMemory;
    case EXDEV: return rc::NotSameDevice;
    case EIO: return rc::WriteFault;
    // EAGAIN reads as a sharing violation (32), whatever call raised it.
    case EAGAIN: return rc::SharingViolation;
    case EEXIST: return rc::FileExists;
    case EINVAL: return rc::InvalidParameter;
    case EINTR: return rc::Interrupt;
    case EBUSY: return rc::Busy;
    case ETXTBSY: return rc::DeviceInUse;
    case EPIPE: return rc::BrokenPipe;
    // No space, an exhausted quota and a file past its size limit all become DiskFull (112).
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return rc::DiskFull;
    case ENAMETOOLONG: return rc::FilenameTooLong;
    case ENOTEMPTY: return rc::DirectoryNotEmpty;
    // These errno values are the ones the extended-attribute calls use: a buffer too small
    // (ERANGE), a value too large (E2BIG), no support (ENOTSUP) and a missing attribute (ENODATA).
    case ERANGE: return rc::InsufficientBuffer;
    case E2BIG: return rc::EasDidntFit;
    case ENOTSUP: return rc::NeedEas;
    case ENODATA: return rc::InvalidEaHandle;
    case EFAULT: return rc::InvalidAddress;
    case ETIMEDOUT: return rc::Timeout;
    case ENOSYS: return rc::NotSupported;
    // Unlisted values, ENXIO for one, fall to InvalidFunction (1), whose text is the generic
    // "cannot perform this function".
    default: return rc::InvalidFunction;
    }
}

// Gives one fixed sentence for each named code; a code with no case gets a generic sentence
// carrying its number. Codes that fromErrno never returns, such as DuplicateName, still have their
// own text.
std::string returnCodeText(ReturnCode code) {
    switch (code) {
    case rc::NoError: return "The operation completed successfully.";
    case rc::InvalidFunction: return "The system cannot perform this function.";
    case rc::FileNotFound: return "The system cannot find the file specified.";
    case rc::PathNotFound: return "The system cannot find the path specified.";
    case rc::TooManyOpenFiles: return "The system cannot open more files.";
    case rc::AccessDenied: return "Access is denied.";
    case rc::InvalidHandle: return "The file handle is not valid.";
    case rc::NotEnoughMemory: return "There is not enough memory available to process this command.";
    case rc::InvalidAccess: return "The access code is not valid.";
    case rc::InvalidDrive: return "The system cannot find the drive specified.";
    case rc::CurrentDirectory: return "The current directory cannot be removed.";
    case rc::NotSameDevice: return "The file cannot be moved to another file system.";
    case rc::NoMoreFiles: return "There are no more files.";
    case rc::WriteProtect: return "The medium is write protected.";
    case rc::NotReady: return "The drive is not ready.";
    case rc::BadLength: return "The length of the data is not valid.";
    case rc::WriteFault: return "The system cannot write to or read from the device.";
    case rc::ReadFault: return "The system cannot read from the device.";
    case rc::SharingViolation: return "The file is in use by another process.";
    case rc::LockViolation: return "A part of the file is locked by another process.";
    case rc::HandleEof: return "The end of the file was reached.";
    case rc::NotSupported: return "The request is not supported.";
    case rc::DuplicateName: return "A duplicate name exists.";
    case rc::FileExists: return "The file already exists.";
    case rc::CannotMake: return "The directory or file cannot be created.";
    case rc::InvalidParameter: return "A parameter is not valid.";
    case rc::Interrupt: return "The system call was interrupted.";
    case rc::DeviceInUse: return "The device or file is in use.";
    case rc::BrokenPipe: return "The pipe has been ended.";
    case rc::OpenFailed: return "The system cannot open the file specified.";
    // BufferOverflow (111) and FilenameTooLong (206) both speak of a long name; fromErrno turns
    // ENAMETOOLONG into 206.
    case rc::BufferOverflow: return "The file name is too long.";
    case rc::DiskFull: return "There is not enough space on the disk.";
    case rc::InsufficientBuffer: return "The data area passed is too small.";
    case rc::InvalidName: return "The file name or directory name is not valid.";
    case rc::InvalidLevel: return "The information level is not valid.";
    case rc::NegativeSeek: return "The file pointer cannot be moved before the start of the file.";
    case rc::DirectoryNotEmpty: return "The directory is not empty.";
    case rc::Busy: return "The requested resource is in use.";
    case rc::AlreadyExists: return "The object already exists.";
    case rc::FilenameTooLong: return "The file name is longer than the file system allows.";
    case rc::EaListInconsistent: return "The extended attribute list is not consistent.";
    case rc::EasDidntFit: return "The extended attributes did not fit.";
    case rc::EaFileCorrupt: return "The extended attribute data is damaged.";
    case rc::EaTableFull: return "The extended attribute table is full.";
    // InvalidEaHandle (278) is what a missing attribute, ENODATA, maps to, hence this wording.
    case rc::InvalidEaHandle: return "The extended attribute was not found.";
    case rc::EaValueUnsupportable: return "The extended attribute value cannot be stored.";
    // NeedEas (282) is the code for ENOTSUP, so its text speaks of file-system support.
    case rc::NeedEas: return "The file system does not support extended attributes.";
    case rc::SmgNoTargetWindow: return "The target window does not exist.";
    case rc::InvalidAddress: return "The address is not valid.";
    case rc::Timeout: return "The operation timed out.";
    // The number is printed in decimal: code 7, which has no name, gives "The system returned an
    // unknown error (7)."
    default: return "The system returned an unknown error (" + std::to_string(code) + ").";
    }
}

} // namespace platform
