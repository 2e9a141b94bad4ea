#include <windows.h>
#include <QtGui/QImage>
