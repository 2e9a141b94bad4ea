// The program entry: the application, the calculator window, the message window, the message
// loop, and the shutdown in its order.

#include <cstdio>
#include <memory>
#include <string>

#include "assets/assets.h"
#include "forms/Unit1.h"
#include "forms/Unit2.h"
#include "platform/application.h"
#include "platform/font_warm_up.h"
#include "platform/x11.h"

int main(int argc, char** argv) {
  platform::FontWarmUp fonts;
  platform::ChooseWindowSystem(argc, argv);
  if (std::string why; !platform::DisplayAvailable(why)) {
    std::fprintf(stderr, "mirukaru: %s\n", why.c_str());
    return 1;
  }
  platform::Application app(argc, argv);
  fonts.ApplicationReady();
  app.SetTitle(QStringLiteral("ミルカル改"));
  app.SetIcon(assets::IconPicture());

  auto form1 = std::make_unique<TForm1>(app);
  app.SetMainForm(form1.get());
  auto form2 = std::make_unique<TForm2>(app);
  form1->SetMessageWindow(form2.get());
  form1->show();

  app.Run();
  fonts.Finish();

  // All windows hidden at once; Form2 goes first; Form1's destruction writes the settings;
  // its calculator texts go with it.
  app.HideAllForms();
  form1->SetMessageWindow(nullptr);
  form2.reset();
  form1.reset();
  return 0;
}
