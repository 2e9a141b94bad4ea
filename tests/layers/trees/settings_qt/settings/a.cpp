#include "core/text.h"
  #  include <QFile>
