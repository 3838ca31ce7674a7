// High.
#pragma once
#include "a.h"
