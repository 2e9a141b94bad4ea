#include "assets/pictures.h"
#include "assets/assets.h"
