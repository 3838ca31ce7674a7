// Menu and button texts as the programs' resources write them, turned into Qt's form.
#pragma once

#include <QString>

#include <string_view>

namespace common {

// "~" marks the mnemonic (Qt's "&"), a literal "&" is doubled so it shows as one; the part
// after "\t" (the key shown beside a menu item) stays as written.
QString menuText(std::string_view text);
// The same text where no mnemonic can be shown (a window's caption): without its "~" marks.
QString plainMenuText(std::string_view text);

} // namespace common
