#include <vector>
#include "platform/b.h"
