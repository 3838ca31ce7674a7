// Low, with Qt.
#pragma once
#include <QString>
