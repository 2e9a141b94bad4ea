#pragma once

// FontWarmUp: the fonts prepared on a second thread while the program starts.
//
// Who calls it: the Qt application object (platform/qt/application.cpp).

#include <semaphore>
#include <thread>

namespace platform::qt {

// Prepares the fonts on a second thread while the main thread connects to the window system
// and builds the windows: first the system's font configuration (reading its files is the
// largest single cost of starting), then, once the application object exists, the toolkit's
// font database. The first text drawn finds both ready. Made first thing in main, finished
// before the application object goes. Made with `now` false when the first frame needs no font
// (its texts were kept from the last run): no second thread then, whose work would only slow
// the start down on a busy or small machine; the fonts are loaded after the first frame.
class FontWarmUp {
 public:
  explicit FontWarmUp(bool now);
  ~FontWarmUp();
  FontWarmUp(const FontWarmUp&) = delete;
  FontWarmUp& operator=(const FontWarmUp&) = delete;

  // The application object exists: the font database may be filled.
  void ApplicationReady();
  // Waits for the second thread; called before the application object goes.
  void Finish();

 private:
  std::binary_semaphore ready_{0};
  bool signalled_ = false;
  bool haveApplication_ = false;
  std::thread worker_;
};

}  // namespace platform::qt
