#include "platform/form.h"
#include <QString>
