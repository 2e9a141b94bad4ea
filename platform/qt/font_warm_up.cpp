// The fonts prepared on a second thread: fontconfig, then Qt's font database.

#include "platform/qt/font_warm_up.h"

#include <fontconfig/fontconfig.h>

#include <QFontDatabase>
#include <QStringList>

#include "platform/start_trace.h"

namespace platform::qt {

// fontconfig makes its configuration once, atomically: a caller that comes while this one is
// still reading builds its own and one of the two is dropped, so nobody waits on a lock. The
// toolkit's font database is guarded by its own lock.
FontWarmUp::FontWarmUp(bool now) {
  if (!now) return;
  worker_ = std::thread([this] {
    FcInit();
    TraceStart("fonts: configuration read (second thread)");
    ready_.acquire();
    if (haveApplication_) {
      QFontDatabase::families();
      TraceStart("fonts: font database filled (second thread)");
    }
  });
}

FontWarmUp::~FontWarmUp() { Finish(); }

void FontWarmUp::Finish() {
  if (!signalled_) {
    signalled_ = true;
    ready_.release();
  }
  if (worker_.joinable()) worker_.join();
}

void FontWarmUp::ApplicationReady() {
  if (signalled_) return;
  haveApplication_ = true;
  signalled_ = true;
  ready_.release();
}

}  // namespace platform::qt
