// The resources' mnemonic marks turned into Qt's.
#include "common/menu_text.h"

#include "common/qt_text.h"

namespace common {

QString menuText(std::string_view text) {
    QString out = qtText(text);
    out.replace(QLatin1Char('&'), QLatin1String("&&"));
    out.replace(QLatin1Char('~'), QLatin1Char('&'));
    return out;
}

QString plainMenuText(std::string_view text) {
    return qtText(text).remove(QLatin1Char('~'));
}

} // namespace common
