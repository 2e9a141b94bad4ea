#include <windows.h>
#include "platform/b.h"
