// The parts of Form and of the hints that every backend shares: the labels, the hit test and
// the hint of an area. The rest of Form is the backend's (platform/qt/form.cpp).

#include "platform/form.h"

#include "platform/hints.h"

namespace platform {

Label& Form::AddLabel(std::string name) {
  labels_.push_back(std::make_unique<Label>(*this, std::move(name)));
  return *labels_.back();
}

Label* Form::LabelAt(Point point) const {
  for (auto it = labels_.rbegin(); it != labels_.rend(); ++it) {
    if ((*it)->Visible() && (*it)->Bounds().Contains(point)) return it->get();
  }
  return nullptr;
}

void Form::PaintFace(Canvas&) {}

void Form::BarePress() { StartWindowDrag(); }

const std::string& HintAt(const Form& form, const Label* label) {
  return label != nullptr && !label->Hint().empty() ? label->Hint() : form.Hint();
}

}  // namespace platform
