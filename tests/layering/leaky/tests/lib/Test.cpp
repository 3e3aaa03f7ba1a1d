#include <gtest/gtest.h>

#include "Nowhere.h"
#include "Shared.h"
