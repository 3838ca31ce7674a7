// The binary records the settings profile keeps: colours, font attributes and font extras, each
// with its exact stored size and byte layout (little-endian words, as the profile always held).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillet {

// The application under which the editor keeps its keys, in every profile.
inline constexpr const char* kSettingsApplication = "Quillet";

// A 32-bit value as four stored bytes, and back (only from exactly four bytes).
std::string wordBytes(std::uint32_t word);
std::optional<std::uint32_t> wordFromBytes(std::string_view bytes);

// One logical colour: its index in the window's colour table and its RGB value (0x00RRGGBB).
struct ColorEntry {
    std::uint32_t index = 0;
    std::uint32_t rgb = 0;
    bool operator==(const ColorEntry&) const = default;
};

inline constexpr std::size_t kColorTableSize = 24;
inline constexpr std::uint32_t kBlack = 0x000000;
inline constexpr std::uint32_t kWhite = 0xFFFFFF;
inline constexpr std::uint32_t kRed = 0xFF0000;

// "Color": foreground, background and jump-mark background, as three (index, RGB) pairs.
struct ColorTable {
    ColorEntry foreground{0x11, kBlack};
    ColorEntry background{0x10, kWhite};
    ColorEntry markBackground{0x12, kRed};

    std::string toBytes() const;
    static std::optional<ColorTable> fromBytes(std::string_view bytes); // exactly 24 bytes
    bool operator==(const ColorTable&) const = default;
};

inline constexpr std::size_t kFontAttributesSize = 56;
inline constexpr std::size_t kFaceNameSize = 32;
inline constexpr const char* kDefaultFace = "System Monospaced";

// "Fontsize" and "PrFtsize": the font-attributes record, field for field as stored.
struct FontAttributes {
    std::uint16_t recordLength = kFontAttributesSize;
    std::uint16_t selection = 0; // bold, italic, ... selection bits
    std::int32_t match = 0;
    std::array<char, kFaceNameSize> faceName{}; // NUL-padded
    std::uint16_t registry = 0;
    std::uint16_t codePage = 0;
    std::int32_t maxBaselineExtent = 20;
    std::int32_t averageCharWidth = 9;
    std::uint16_t type = 0;
    std::uint16_t fontUse = 0;

    // The face name up to its NUL (all 32 bytes when it has none).
    std::string face() const;
    // Stores a face name with its NUL; false (unchanged) when it does not fit.
    bool setFace(std::string_view face);

    std::string toBytes() const;
    static std::optional<FontAttributes> fromBytes(std::string_view bytes); // exactly 56 bytes
    bool operator==(const FontAttributes&) const = default;
};

// "System Monospaced", 20 × 9.
FontAttributes defaultFontAttributes();

inline constexpr std::size_t kFontExtraSize = 8;

// "FontExtra" and "PrFtExtra": whether the font is scaled as an outline, and its size.
struct FontExtra {
    std::uint32_t outline = 0;
    std::uint32_t pointSize = 100; // tenths of a point

    std::string toBytes() const;
    static std::optional<FontExtra> fromBytes(std::string_view bytes); // exactly 8 bytes
    bool operator==(const FontExtra&) const = default;
};

} // namespace quillet
