#include "forms/a.h"
#include "platform/b.h"
