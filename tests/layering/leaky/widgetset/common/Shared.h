#pragma once

#include <QWidget>

#include "Leaky.h"
#include "WidgetSet.h"
