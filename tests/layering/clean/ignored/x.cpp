// Not checked.
#include "nowhere/x.h"
