#include <string>

#include "unicode/b.h"
