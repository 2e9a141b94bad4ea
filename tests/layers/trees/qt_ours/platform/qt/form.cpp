#include <QWidget>
#include "platform/form.h"
#include "settings/settings.h"
