// The resources' mnemonic marks turned into Qt's.
#include "common/menu_text.h"

namespace common {

QString menuText(std::string_view text) {
    QString out = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    out.replace(QLatin1Char('&'), QLatin1String("&&"));
    out.replace(QLatin1Char('~'), QLatin1Char('&'));
    return out;
}

} // namespace common
