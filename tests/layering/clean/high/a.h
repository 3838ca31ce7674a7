// Low.
#pragma once
#include <string>
