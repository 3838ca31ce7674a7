// System return codes: the numbers every operation returns, the errno table and one text per code.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

using ReturnCode = std::uint32_t;

namespace rc {
inline constexpr ReturnCode NoError = 0;
inline constexpr ReturnCode InvalidFunction = 1;
inline constexpr ReturnCode FileNotFound = 2;
inline constexpr ReturnCode PathNotFound = 3;
inline constexpr ReturnCode TooManyOpenFiles = 4;
inline constexpr ReturnCode AccessDenied = 5;
inline constexpr ReturnCode InvalidHandle = 6;
inline constexpr ReturnCode NotEnoughMemory = 8;
inline constexpr ReturnCode InvalidAccess = 12;
inline constexpr ReturnCode InvalidDrive = 15;
inline constexpr ReturnCode CurrentDirectory = 16;
inline constexpr ReturnCode NotSameDevice = 17;
inline constexpr ReturnCode NoMoreFiles = 18;
inline constexpr ReturnCode WriteProtect = 19;
inline constexpr ReturnCode NotReady = 21;
inline constexpr ReturnCode BadLength = 24;
inline constexpr ReturnCode WriteFault = 29;
inline constexpr ReturnCode ReadFault = 30;
inline constexpr ReturnCode SharingViolation = 32;
inline constexpr ReturnCode LockViolation = 33;
inline constexpr ReturnCode HandleEof = 38;
inline constexpr ReturnCode NotSupported = 50;
inline constexpr ReturnCode FileExists = 80;
inline constexpr ReturnCode CannotMake = 82;
inline constexpr ReturnCode InvalidParameter = 87;
inline constexpr ReturnCode Interrupt = 95;
inline constexpr ReturnCode DeviceInUse = 99;
inline constexpr ReturnCode BrokenPipe = 109;
inline constexpr ReturnCode OpenFailed = 110;
inline constexpr ReturnCode BufferOverflow = 111;
inline constexpr ReturnCode DiskFull = 112;
inline constexpr ReturnCode InvalidName = 123;
inline constexpr ReturnCode InsufficientBuffer = 122;
inline constexpr ReturnCode InvalidLevel = 124;
inline constexpr ReturnCode NegativeSeek = 131;
inline constexpr ReturnCode DirectoryNotEmpty = 145;
inline constexpr ReturnCode Busy = 170;
inline constexpr ReturnCode AlreadyExists = 183;
inline constexpr ReturnCode FilenameTooLong = 206;
inline constexpr ReturnCode EaListInconsistent = 255;
inline constexpr ReturnCode EasDidntFit = 275;
inline constexpr ReturnCode EaFileCorrupt = 276;
inline constexpr ReturnCode EaTableFull = 277;
inline constexpr ReturnCode InvalidEaHandle = 278;
inline constexpr ReturnCode EaValueUnsupportable = 281;
inline constexpr ReturnCode NeedEas = 282; // the file system carries no extended attributes
inline constexpr ReturnCode DuplicateName = 52;
inline constexpr ReturnCode InvalidAddress = 487;
inline constexpr ReturnCode SmgNoTargetWindow = 332;
inline constexpr ReturnCode Timeout = 640;
} // namespace rc

// Both programs' exit status for a bad command line: the invalid-parameter code.
inline constexpr int kExitBadCommandLine = static_cast<int>(rc::InvalidParameter);

// The return code for an errno value.
ReturnCode fromErrno(int errnoValue);

// The system's text for a return code (one sentence, our own wording).
std::string returnCodeText(ReturnCode code);

} // namespace platform
