#include <fcntl.h>
#include <QtCore/QString>
#include "platform/b.h"
#include "platform/qt/a.h"
