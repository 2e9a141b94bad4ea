#include <string>
#include "assets/pictures.h"
#include "core/calculator.h"
#include "forms/a.h"
#include "platform/b.h"
#include "settings/settings.h"
