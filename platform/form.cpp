// The parts of Form that every backend shares: the bare face, the order of a modal showing,
// the window rules' measure and guard. The rest of Form is the
// backend's (platform/qt/form.cpp, platform/win32/form.cpp).

#include "platform/form.h"

#include "platform/application.h"

namespace platform {

void Form::PaintFace(Canvas&) {}

void Form::ShowModal() {
  if (InModalLoop()) return;
  app_.BeginModal(this);
  Guarded([this] { BeforeShow(); });
  RunModal(app_.ModalOwner(this));
  app_.EndModal();
}

Size Form::MeasureLabelText(const FontDescription& font, std::string_view text) const {
  return MeasureText(font, text);
}

bool Form::Guarded(const std::function<void()>& action) { return app_.Guard(action); }

}  // namespace platform
