#include "forms/Unit1.h"
#include "platform/qt/backend.h"
