#include <string>
#include "forms/Unit1.h"
