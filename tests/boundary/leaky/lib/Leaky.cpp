#include <windows.h>

#include "Leaky.h"
