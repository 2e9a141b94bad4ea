/*
 * Presents each form's labels, which Qt does not know as widgets, as child elements in its
 * accessibility tree. Once the factory is installed, Qt gets a FormElement for a form's widget,
 * and that element creates a LabelElement the first time a label is asked for. Queries read the
 * live label, so nothing has to be pushed for them. Changes go the other way:
 * AccessibleLabelsChanged queues one check, and Announce compares the labels with the remembered
 * names and visibility and sends events for the differences. The factory has to be installed
 * before a form's element is first requested.
 */
#include "platform/qt/accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QWindow>
#include <map>
#include <string>
#include <vector>

#include "platform/qt/backend.h"
#include "platform/qt/convert.h"

namespace platform::qt {
namespace {

// The labels of the form that an accessibility client is told about, in creation order.
std::vector<Label*> Published(const Form& form) {
  std::vector<Label*> labels;
  for (const auto& label : form.Labels()) {
    // Labels without a role take no index, so child numbers count published labels, not the form's
    // labels.
    if (label->Accessibility().role != Accessible::Role::None) labels.push_back(label.get());
  }
  return labels;
}

// The element of one label. The label pointer is raw and is followed only after the form is known
// to exist, so a client holding an element of a destroyed form gets empty answers.
class LabelElement : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  LabelElement(Form::Impl& form, Label& label) : form_(&form), label_(&label) {}

  bool isValid() const override { return !form_.isNull(); }
  // A label is no QObject, which is why its element is registered by hand in FormElement::Element
  // instead of coming from the factory.
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return form_ ? form_->windowHandle() : nullptr; }
  QAccessibleInterface* parent() const override {
    return form_ ? QAccessible::queryAccessibleInterface(form_.data()) : nullptr;
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* focusChild() const override { return nullptr; }

  QString text(QAccessible::Text kind) const override {
    if (!isValid()) return {};
    switch (kind) {
      case QAccessible::Name:
      case QAccessible::Value:
        // Read now: the label keeps no copy for a client that may never come.
        return ToQString(label_->AccessibleName());
      default:
        return {};
    }
  }
  void setText(QAccessible::Text, const QString&) override {}

  QRect rect() const override {
    if (!isValid()) return {};
    const QRect local = ToQRect(label_->Bounds());
    // Label bounds are window pixels and clients expect screen pixels: a label at 10, 20 in a form
    // whose origin is at 100, 200 is reported at 110, 220, its size unchanged.
    return QRect(form_->mapToGlobal(local.topLeft()), local.size());
  }

  QAccessible::Role role() const override {
    return IsButton() ? QAccessible::Button : QAccessible::StaticText;
  }

  QAccessible::State state() const override {
    QAccessible::State state;
    // The validity test comes first, so neither the label nor the form is touched once the form is
    // gone.
    if (!isValid() || !label_->Visible() || !form_->isVisible()) state.invisible = true;
    if (isValid() && !form_->isEnabled()) state.disabled = true;
    return state;
  }

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::ActionInterface && IsButton()) {
      // The cast matters: with two base classes the action part lies at another address than this,
      // and the caller gets a bare void pointer.
      return static_cast<QAccessibleActionInterface*>(this);
    }
    return nullptr;
  }

  // QAccessibleActionInterface: a press acts as a click on the label.
  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& name) override {
    if (name != pressAction() || !isValid()) return;
    // After the client's request has been answered: the click may open a modal window.
    QPointer<Form::Impl> form = form_;
    // Copied out so that the queued call does not capture this element, which may be deleted
    // before the call runs.
    Label* label = label_;
    QMetaObject::invokeMethod(
        form_.data(),
        [form, label] {
          // Checked again because the form may have been destroyed or disabled since the request
          // was queued.
          if (!form || !form->isEnabled()) return;
          Application& app = form->app;
          if (label->OnMouseDown) app.Guard([label] { label->OnMouseDown(*label); });
          // Click and release share one guarded call: an exception leaving OnClick skips
          // OnMouseUp.
          app.Guard([label] {
            if (label->OnClick) label->OnClick(*label);
            if (label->OnMouseUp) label->OnMouseUp(*label);
          });
        },
        Qt::QueuedConnection);
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  bool IsButton() const {
    return isValid() && label_->Accessibility().role == Accessible::Role::Button;
  }

  QPointer<Form::Impl> form_;
  Label* label_;
};

// A form's widget: its own children (widgets) first, then its labels.
class FormElement : public QAccessibleWidget {
 public:
  // What a client can read from here on is what it was told.
  explicit FormElement(Form::Impl& form)
      : QAccessibleWidget(
            &form, form.windowType() == Qt::Tool ? QAccessible::AlertMessage : QAccessible::Window),
        form_(form) {
    for (Label* label : Labels()) {
      told_[label] = {std::string(label->AccessibleName()), label->Visible()};
    }
  }

  ~FormElement() override {
    // The elements belong to Qt's registry, so they are removed there by id rather than deleted
    // directly.
    for (const auto& [label, id] : ids_) QAccessible::deleteAccessibleInterface(id);
  }

  int childCount() const override {
    return QAccessibleWidget::childCount() + static_cast<int>(Labels().size());
  }

  QAccessibleInterface* child(int index) const override {
    const int widgets = QAccessibleWidget::childCount();
    if (index < widgets) return QAccessibleWidget::child(index);
    const std::vector<Label*> labels = Labels();
    // With one child widget and three labels, index 0 is the widget, 1 to 3 are labels 0 to 2, and
    // 4 gives null.
    const size_t at = static_cast<size_t>(index - widgets);
    return at < labels.size() ? Element(*labels[at]) : nullptr;
  }

  int indexOfChild(const QAccessibleInterface* child) const override {
    const int widgets = QAccessibleWidget::childCount();
    const std::vector<Label*> labels = Labels();
    for (size_t i = 0; i < labels.size(); ++i) {
      // Comparing pointers works because Element returns the same interface for a label each time.
      if (Element(*labels[i]) == child) return widgets + static_cast<int>(i);
    }
    return QAccessibleWidget::indexOfChild(child);
  }

  QAccessibleInterface* childAt(int x, int y) const override {
    const std::vector<Label*> labels = Labels();
    // Searched backwards, so where labels overlap the one created last wins; labels are tried
    // before child widgets.
    for (auto it = labels.rbegin(); it != labels.rend(); ++it) {
      QAccessibleInterface* element = Element(**it);
      if ((*it)->Visible() && element->rect().contains(x, y)) return element;
    }
    return QAccessibleWidget::childAt(x, y);
  }

 private:
  std::vector<Label*> Labels() const { return Published(form_.owner); }

  QAccessibleInterface* Element(Label& label) const {
    auto found = ids_.find(&label);
    if (found == ids_.end()) {
      const QAccessible::Id id =
          QAccessible::registerAccessibleInterface(new LabelElement(form_, label));
      found = ids_.emplace(&label, id).first;
    }
    return QAccessible::accessibleInterface(found->second);
  }

  // The toolkit deletes this interface with its widget.
  Form::Impl& form_;
  // Mutable because const queries create elements on demand.
  mutable std::map<const Label*, QAccessible::Id> ids_;

 public:
  // Compares the labels with what the client was told last and tells it the differences.
  void Announce() {
    // Cleared before the comparison, so a change made while events are being sent can queue
    // another check.
    checkPending_ = false;
    for (Label* label : Labels()) {
      const std::string_view name = label->AccessibleName();
      const bool visible = label->Visible();
      // A label added since the last check starts here with an empty name and as invisible, so a
      // visible one is announced as a change.
      Told& told = told_[label];
      const bool nameChanged = told.name != name;
      const bool visibilityChanged = told.visible != visible;
      // Only the net difference counts: a name going from "0" to "12" and back to "0" before the
      // check sends nothing.
      if (!nameChanged && !visibilityChanged) continue;
      if (nameChanged) told.name.assign(name);
      told.visible = visible;
      QAccessibleInterface* element = Element(*label);
      if (nameChanged) {
        QAccessibleEvent named(element, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&named);
      }
      if (visibilityChanged) {
        QAccessible::State changed;
        // Marks which state bit changed, not its new value; the client reads that from state().
        changed.invisible = true;
        QAccessibleStateChangeEvent shown(element, changed);
        QAccessible::updateAccessibility(&shown);
      }
    }
  }
  // True while a check is queued, which keeps it to one per form at a time.
  bool checkPending_ = false;

 private:
  struct Told {
    std::string name;
    bool visible = false;
  };
  std::map<const Label*, Told> told_;
};

QAccessibleInterface* Factory(const QString&, QObject* object) {
  if (auto* form = dynamic_cast<Form::Impl*>(object)) return new FormElement(*form);
  // Null tells Qt that this factory does not handle the object.
  return nullptr;
}

}  // namespace

void InstallAccessibility() { QAccessible::installFactory(Factory); }

void AccessibleFormShown(QWidget& form) {
  if (form.windowType() != Qt::Tool || !QAccessible::isActive()) return;
  QAccessibleEvent opened(&form, QAccessible::Alert);
  QAccessible::updateAccessibility(&opened);
}

void AccessibleLabelsChanged(QWidget& form) {
  // A client learns of a form when it is shown and reads its labels as they are then. Asking
  // whether a client listens sets up the toolkit's side of the accessibility bus: the first
  // showing does that, after the window has been asked for, not the labels made before it.
  if (!form.isVisible() || !QAccessible::isActive()) return;
  auto* element = dynamic_cast<FormElement*>(QAccessible::queryAccessibleInterface(&form));
  if (element == nullptr || element->checkPending_) return;
  element->checkPending_ = true;
  QPointer<QWidget> alive = &form;
  // Queued so that a burst of changes ends in one comparison: three labels altered in one handler
  // cause a single Announce. The element is looked up again then instead of keeping its pointer.
  QMetaObject::invokeMethod(
      &form,
      [alive] {
        if (!alive) return;
        if (auto* still =
                dynamic_cast<FormElement*>(QAccessible::queryAccessibleInterface(alive))) {
          still->Announce();
        }
      },
      Qt::QueuedConnection);
}

}  // namespace platform::qt
