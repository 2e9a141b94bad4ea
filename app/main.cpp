// The program entry: the application, the calculator window, the message window, the message
// loop, and the shutdown in its order.

#include <memory>

#include "assets/pictures.h"
#include "core/errors.h"
#include "forms/Unit1.h"
#include "forms/Unit2.h"
#include "platform/application.h"
#include "platform/start_trace.h"

int main(int argc, char** argv) {
  // The window system and the fonts are prepared as the application object is made.
  platform::Application app(argc, argv);
  app.SetTitle("ミルカル改");
  app.SetIcon(assets::IconPixels());
  // The calculator's failures show their whole message, NUL bytes included.
  app.SetFailureMessage(core::MessageOf);

  auto form1 = std::make_unique<TForm1>(app);
  platform::TraceStart("calculator window");
  bool saveFailed = false;
  form1->OnSaveFailed = [&saveFailed] { saveFailed = true; };
  app.SetMainForm(form1.get());
  auto form2 = std::make_unique<TForm2>(app);
  form1->SetMessageWindow(form2.get());
  platform::TraceStart("message window");
  form1->Show();
  platform::TraceStart("shown");

  app.Run();

  // All windows hidden at once; Form2 goes first; Form1's destruction writes the settings;
  // its calculator texts go with it.
  app.HideAllForms();
  form1->SetMessageWindow(nullptr);
  form2.reset();
  form1.reset();
  // A settings file that could not be written has been reported in its box; the status says so
  // too, for whoever started the program.
  return saveFailed ? 1 : 0;
}
