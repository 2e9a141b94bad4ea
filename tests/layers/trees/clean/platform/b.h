#include <string>
#include "platform/a.h"
