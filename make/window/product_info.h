// The Product Information dialog: picture, name and version.
#pragma once

#include <functional>

class QWidget;

namespace anvil {

inline constexpr int kProductInfoDialogId = 3800;

// Modal; "Help" calls `help`.
void showProductInformation(QWidget* parent, const std::function<void()>& help);

} // namespace anvil
