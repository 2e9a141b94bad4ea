#include <QWidget>
#include "forms/Unit1.h"
