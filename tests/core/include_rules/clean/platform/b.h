#include "platform/a.h"
#include <QWidget>
