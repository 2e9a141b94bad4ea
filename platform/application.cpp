// The parts of Application that every backend shares: the main form and the list of forms,
// modal showing, the exit-time save and the error box's text rule (the modal stack and the end
// request are the window rules'). The rest is the backend's (platform/qt/application.cpp,
// platform/win32/application.cpp).

#include "platform/application.h"

#include <cstdio>
#include <cstdlib>

#include "platform/form.h"

namespace platform {
namespace {

std::function<void()>& ExitSave() {
  static std::function<void()> save;
  return save;
}

void RunExitSave() {
  std::function<void()> save = std::move(ExitSave());
  ExitSave() = nullptr;
  if (!save) return;
  try {
    save();
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "mirukaru: %s\n", failure.what());
  } catch (...) {
  }
}

}  // namespace

Form* Application::FormOf(const WindowRules* window) const {
  for (Form* form : forms_) {
    const WindowRules* rules = form;
    if (rules == window) return form;
  }
  return nullptr;
}

Form* Application::MainForm() const { return FormOf(rules_.MainWindow()); }

void Application::SetMainForm(Form* form) { rules_.SetMainWindow(form); }

void Application::RegisterForm(Form* form) {
  forms_.push_back(form);
  rules_.AddWindow(form);
}

void Application::UnregisterForm(Form* form) {
  rules_.RemoveWindow(form);
  std::erase(forms_, form);
}

Form* Application::ModalOwner(const Form* modal) const { return FormOf(rules_.ModalOwner(modal)); }

void Application::BeginModal(Form* modal) { rules_.BeginModal(modal); }

void Application::SetExitSave(std::function<void()> save) {
  static const bool registered = [] { return std::atexit(RunExitSave) == 0; }();
  (void)registered;
  ExitSave() = std::move(save);
}

void Application::ClearExitSave() { ExitSave() = nullptr; }

std::string ErrorBoxText(std::string_view message) {
  std::string text;
  text.reserve(message.size() + 1);
  for (const char c : message) {
    if (c == '\0') {
      text += kNulMark;
    } else {
      text += c;
    }
  }
  // A last byte of 0x80 or more ends a non-ASCII character, whose code is above 0x2E.
  if (!message.empty() && static_cast<unsigned char>(message.back()) > 0x2E) text += '.';
  return text;
}

}  // namespace platform
