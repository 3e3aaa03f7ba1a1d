#include <QWidget>

#include "Button.h"
#include "WidgetSet.h"
