#include <cstdio>

#include "Program.h"
