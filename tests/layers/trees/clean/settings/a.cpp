#include <iconv.h>
#include "core/calculator.h"
#include "settings/settings.h"
