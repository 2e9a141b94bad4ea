#include <windows.h>
#include "platform/b.h"
#include "unicode/b.h"
