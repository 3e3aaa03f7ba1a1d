#include "Leaky.h"
#include "Program.h"
