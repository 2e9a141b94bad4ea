#include <QApplication>
#include "forms/Unit1.h"
