// Line ends of text files: converting a loaded file to CR LF as it is read, writing it back.
//
// A buffer always holds CR LF line ends. A loaded text is classified by its first line end and
// converted block by block while it is read; the form it came in is remembered so that a save
// writes the same form back (LF-only and CR-only text round-trip exactly).
#pragma once

#include "editor/core/file_state.h"
#include "platform/return_codes.h"

#include <cstddef>
#include <cstdint>
#include <functional>

namespace quillet {

// How a loaded text is converted, decided by the first NUL, CR or LF in it.
enum class Normalisation : std::uint8_t {
    None,    // a NUL comes first, or there is no line end: the text stays as it is
    CrFirst, // the first line end is a CR: every CR not followed by LF gets an LF after it
    LfOnly,  // the first line end is an LF not followed by CR: every LF becomes CR LF
    LfCr,    // the first line end is LF CR: each such pair becomes CR LF, other LFs CR LF
};

// Converts a text to the buffer's form as its blocks arrive. A CR or LF at the end of a block
// whose conversion depends on the byte after it is held back until that byte comes; the end of
// the text counts as the EOF character following.
class LineEndConverter {
public:
    // The room `out` must have for the conversion of `n` more bytes (the converter writes whole
    // 16-byte blocks, so a little beyond what it reports).
    static constexpr std::size_t roomFor(std::size_t n) { return 2 * n + 32; }

    // Converts the next `n` bytes into `out`; returns the bytes written there.
    std::size_t convert(const char* in, std::size_t n, char* out);
    // Ends the text: converts a held-back byte. Returns the bytes written.
    std::size_t finish(char* out);

    Normalisation kind() const { return kind_; }
    // The form a save writes back: LF for LF and LF CR text and for text without line ends, CR
    // LF for CR LF text and text that is kept as it is, CR for CR text.
    LineEndForm form() const { return form_; }
    // LF bytes in the converted text.
    std::uint64_t lineEnds() const { return lineEnds_; }
    // Every byte so far was below 0x80.
    bool asciiOnly() const { return !nonAscii_; }

private:
    void decide(char first, char next);
    std::size_t step(char b, char next, char*& o);
    void copyPlain(const char*& p, const char* end, char*& o);
    void convertRun(const char*& p, const char* end, char*& o);

    bool decided_ = false;
    Normalisation kind_ = Normalisation::None;
    LineEndForm form_ = LineEndForm::Lf;
    bool holding_ = false;
    char held_ = 0;
    std::uint64_t lineEnds_ = 0;
    bool nonAscii_ = false;
};

// Receives converted bytes in order; a non-zero result stops the writing.
using ByteSink = std::function<platform::ReturnCode(const char* bytes, std::size_t n)>;
// Hands text[0, n) to `sink` with every CR LF pair written in `form` (CR LF as it is, LF, or CR);
// other bytes, lone CRs and lone LFs included, go out unchanged. `written` counts the bytes out.
platform::ReturnCode writeInForm(const char* text, std::uint64_t n, LineEndForm form,
                                 const ByteSink& sink, std::uint64_t* written = nullptr);

} // namespace quillet
