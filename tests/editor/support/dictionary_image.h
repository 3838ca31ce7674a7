// A spelling dictionary's image written out, for the spell checker's tests.
#pragma once

#include <string>
#include <vector>

namespace editor_testing {

// The image of `words` (given in order): each as 0x00, its length and its bytes, then 0x00 0x00.
inline std::string dictionaryImage(const std::vector<std::string>& words) {
    std::string image;
    for (const std::string& w : words) {
        image += '\0';
        image += static_cast<char>(w.size());
        image += w;
    }
    return image + std::string(2, '\0');
}

} // namespace editor_testing
