#include <windows.h>

#include "Leaky.h"
#include "Program.h"
