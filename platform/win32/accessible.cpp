// The forms' labels for MSAA clients: FormAccessible, the IAccessible of a form's client area,
// and the form's hooks (see accessible.h). Children are simple elements addressed by child id
// (1 for the first published label); there are no child objects.
//
// Who calls it: platform/win32/form.cpp.

#include "platform/win32/accessible.h"

#include <oleacc.h>

#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/backend.h"

namespace platform::win32 {
namespace {

// oleacc and oleaut32, loaded when a client first asks (both ship with Windows).
struct Libraries {
  using LresultFromObjectFn = LRESULT(WINAPI*)(REFIID, WPARAM, LPUNKNOWN);
  using SysAllocStringLenFn = BSTR(WINAPI*)(const OLECHAR*, UINT);
  using CreateStdAccessibleObjectFn = HRESULT(WINAPI*)(HWND, LONG, REFIID, void**);
  using CoInitializeExFn = HRESULT(WINAPI*)(void*, DWORD);

  LresultFromObjectFn lresultFromObject = nullptr;
  SysAllocStringLenFn sysAllocStringLen = nullptr;
  CreateStdAccessibleObjectFn createStdAccessibleObject = nullptr;

  // Leaves out createStdAccessibleObject: only get_accParent needs it, and it tests the pointer
  // itself.
  bool Ready() const { return lresultFromObject != nullptr && sysAllocStringLen != nullptr; }
};

// Gives null for a library that did not load as well as for a name it does not export, so callers
// test one pointer for both.
template <typename Function>
Function Find(HMODULE module, const char* name) {
  if (module == nullptr) return nullptr;
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// The lambda runs once, at the first call, and the libraries are never freed, so the pointers stay
// good until the program ends. CoInitializeEx acts on the thread that makes this first call.
const Libraries& Loaded() {
  static const Libraries libraries = [] {
    Libraries found;
    // The object is called through the thread's message loop: a single-threaded apartment.
    if (auto coInitializeEx =
            Find<Libraries::CoInitializeExFn>(LoadLibraryW(L"ole32.dll"), "CoInitializeEx")) {
      coInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    }
    HMODULE oleacc = LoadLibraryW(L"oleacc.dll");
    found.lresultFromObject = Find<Libraries::LresultFromObjectFn>(oleacc, "LresultFromObject");
    found.createStdAccessibleObject =
        Find<Libraries::CreateStdAccessibleObjectFn>(oleacc, "CreateStdAccessibleObject");
    found.sysAllocStringLen =
        Find<Libraries::SysAllocStringLenFn>(LoadLibraryW(L"oleaut32.dll"), "SysAllocStringLen");
    return found;
  }();
  return libraries;
}

// The string belongs to the caller, who frees it. An empty text gives an empty BSTR and S_OK, not
// null. sysAllocStringLen is not tested here because AnswerGetObject hands the object to a client
// only after Ready().
HRESULT Text(std::string_view utf8, BSTR* out) {
  if (out == nullptr) return E_POINTER;
  const std::wstring wide = Wide(utf8);
  *out = Loaded().sysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
  return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

HRESULT Number(LONG value, VARIANT* out) {
  if (out == nullptr) return E_POINTER;
  out->vt = VT_I4;
  out->lVal = value;
  return S_OK;
}

// The answer for "none": S_FALSE is a success code, so a client tells it from S_OK and reads the
// empty VARIANT.
HRESULT Nothing(VARIANT* out) {
  if (out == nullptr) return E_POINTER;
  out->vt = VT_EMPTY;
  return S_FALSE;
}

// Whether an event hook (a screen reader's) may hear the events Announce raises. Wine keeps no
// such count and always says yes.
bool Listened() {
  for (const DWORD event : {EVENT_OBJECT_NAMECHANGE, EVENT_OBJECT_VALUECHANGE, EVENT_OBJECT_SHOW,
                            EVENT_OBJECT_HIDE, EVENT_OBJECT_STATECHANGE}) {
    if (IsWinEventHookInstalled(event) != FALSE) return true;
  }
  return false;
}

}  // namespace

// Clients hold references of their own and may keep the object after its form has gone. The form
// therefore cuts the link with Disconnect, and the methods that need the form test form_ before
// they use it. The count and the labels have no lock: the calls must come on the form's thread.
class FormAccessible final : public IAccessible {
 public:
  // Takes the present names and visibility as already told, so the first Announce reports only
  // what changed after this.
  explicit FormAccessible(Form::Impl& form) : form_(&form) {
    for (Label* label : Labels()) {
      told_[label] = {std::string(label->AccessibleName()), label->Visible()};
    }
  }
  FormAccessible(const FormAccessible&) = delete;
  FormAccessible& operator=(const FormAccessible&) = delete;

  void Disconnect() { form_ = nullptr; }

  // The published labels, in creation order: child id i + 1 is labels[i].
  std::vector<Label*> Labels() const {
    // Built anew at each call, and the ids count published labels only: with the roles None,
    // Button and StaticText, the button is child 1 and the text child 2. An id may therefore name
    // another label once a label is added or its role changes to or from None.
    std::vector<Label*> labels;
    if (form_ == nullptr) return labels;
    for (const auto& label : form_->form.Labels()) {
      if (label->Accessibility().role != Accessible::Role::None) labels.push_back(label.get());
    }
    return labels;
  }

  // Null for id 0 (CHILDID_SELF), for negative ids and for those past the last label. The test
  // against 1 comes first because a negative id would turn into a huge size_t.
  Label* Child(LONG id) const {
    const std::vector<Label*> labels = Labels();
    if (id < 1 || static_cast<size_t>(id) > labels.size()) return nullptr;
    return labels[static_cast<size_t>(id - 1)];
  }

  // Tells a listening client of the labels whose name or visibility changed since it was told.
  // With no event hook to hear it nothing is compared or kept (a name may be the display's
  // whole text); a client that starts listening later is told what changed since.
  void Announce() {
    if (form_ == nullptr || !Listened()) return;
    const std::vector<Label*> labels = Labels();
    for (size_t i = 0; i < labels.size(); ++i) {
      Label* label = labels[i];
      const LONG id = static_cast<LONG>(i + 1);
      // A label made after the constructor ran gets a fresh entry here, with an empty name and not
      // visible, so its name and its appearance are announced as changes.
      Told& told = told_[label];
      const std::string_view name = label->AccessibleName();
      const bool visible = label->Visible();
      if (told.name != name) {
        told.name.assign(name);
        NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, form_->window, OBJID_CLIENT, id);
        // get_accValue gives a static text's name as its value too, so both have changed; a button
        // has no value to report.
        if (label->Accessibility().role == Accessible::Role::StaticText) {
          NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, form_->window, OBJID_CLIENT, id);
        }
      }
      if (told.visible != visible) {
        told.visible = visible;
        NotifyWinEvent(visible ? EVENT_OBJECT_SHOW : EVENT_OBJECT_HIDE, form_->window, OBJID_CLIENT,
                       id);
        // get_accState reports a hidden label as invisible, so showing or hiding it changes its
        // state as well.
        NotifyWinEvent(EVENT_OBJECT_STATECHANGE, form_->window, OBJID_CLIENT, id);
      }
    }
  }

  // ---- IUnknown

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    // One pointer serves all three interfaces because IAccessible derives from IDispatch and that
    // from IUnknown. The reference added belongs to the caller, who must release it.
    if (object == nullptr) return E_POINTER;
    if (IsEqualIID(riid, __uuidof(IUnknown)) || IsEqualIID(riid, __uuidof(IDispatch)) ||
        IsEqualIID(riid, __uuidof(IAccessible))) {
      *object = static_cast<IAccessible*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    // Kept in a local because the member is gone once the object has deleted itself.
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  // ---- IDispatch: clients call IAccessible's methods directly.

  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    // Zero says that there is no type information, in keeping with the E_NOTIMPL of the three
    // methods below.
    if (count == nullptr) return E_POINTER;
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
    if (info != nullptr) *info = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                   UINT*) override {
    return E_NOTIMPL;
  }

  // ---- IAccessible

  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
    // The system's object for the window comes with a reference for the client. Without that
    // function, or when it fails, the answer is S_FALSE and a null parent.
    if (parent == nullptr) return E_POINTER;
    *parent = nullptr;
    if (form_ == nullptr) return RPC_E_DISCONNECTED;
    // The window's own object (frame) holds the client area.
    if (auto create = Loaded().createStdAccessibleObject) {
      if (SUCCEEDED(create(form_->window, OBJID_WINDOW, __uuidof(IDispatch),
                           reinterpret_cast<void**>(parent)))) {
        return S_OK;
      }
    }
    return S_FALSE;
  }

  HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override {
    if (count == nullptr) return E_POINTER;
    if (form_ == nullptr) return RPC_E_DISCONNECTED;
    *count = static_cast<LONG>(Labels().size());
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** element) override {
    if (element == nullptr) return E_POINTER;
    *element = nullptr;
    // A valid label gives S_FALSE and null, which tells the client to keep using this object with
    // the child id. The object itself is not its own child, so id 0 is an error.
    HRESULT checked = Check(child);
    if (FAILED(checked)) return checked;
    // The labels are simple elements of this object.
    return IsSelf(child) ? E_INVALIDARG : S_FALSE;
  }

  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    if (name == nullptr) return E_POINTER;
    *name = nullptr;
    // After Check has passed, a child other than the object itself is known to exist, so the
    // result of Child is used below without a test for null. The other methods rely on the same
    // order.
    HRESULT checked = Check(child);
    if (FAILED(checked)) return checked;
    if (IsSelf(child)) return Text(Utf8(form_->title), name);
    // Read now: the label keeps no copy for a client that may never come.
    return Text(Child(child.lVal)->AccessibleName(), name);
  }

  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
    if (value == nullptr) return E_POINTER;
    *value = nullptr;
    HRESULT checked = Check(child);
    if (FAILED(checked)) return checked;
    if (IsSelf(child)) return DISP_E_MEMBERNOTFOUND;
    const Label& label = *Child(child.lVal);
    // A text's value is what it shows; a button has none.
    if (label.Accessibility().role != Accessible::Role::StaticText) return DISP_E_MEMBERNOTFOUND;
    return Text(label.AccessibleName(), value);
  }

  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* text) override {
    return None(child, text);
  }

  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    if (role == nullptr) return E_POINTER;
    // Emptied before the checks, so that a client never reads a stale value after an error.
    role->vt = VT_EMPTY;
    HRESULT checked = Check(child);
    if (FAILED(checked)) return checked;
    if (IsSelf(child)) {
      // A tool form is an alert, matching the EVENT_SYSTEM_ALERT that AccessibleFormShown raises
      // for it.
      return Number(form_->kind == Form::Kind::Tool ? ROLE_SYSTEM_ALERT : ROLE_SYSTEM_CLIENT, role);
    }
    return Number(IsButton(child.lVal) ? ROLE_SYSTEM_PUSHBUTTON : ROLE_SYSTEM_STATICTEXT, role);
  }

  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
    if (state == nullptr) return E_POINTER;
    state->vt = VT_EMPTY;
    HRESULT checked = Check(child);
    if (FAILED(checked)) return checked;
    // The window's flags go to its labels too: a hidden form makes each label invisible, a
    // disabled one makes each unavailable. A visible text on a disabled form gets UNAVAILABLE and
    // READONLY, 0x1 | 0x40 = 0x41.
    LONG flags = 0;
    if (IsWindowVisible(form_->window) == FALSE) flags |= STATE_SYSTEM_INVISIBLE;
    if (IsWindowEnabled(form_->window) == FALSE) flags |= STATE_SYSTEM_UNAVAILABLE;
    if (!IsSelf(child)) {
      const Label* label = Child(child.lVal);
      if (!label->Visible()) flags |= STATE_SYSTEM_INVISIBLE;
      if (!IsButton(child.lVal)) flags |= STATE_SYSTEM_READONLY;
    }
    return Number(flags, state);
  }

  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* text) override {
    return None(child, text);
  }

  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) override {
    if (topic != nullptr) *topic = 0;
    return None(child, file);
  }

  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* text) override {
    return None(child, text);
  }

  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focused) override {
    if (form_ == nullptr) return RPC_E_DISCONNECTED;
    if (focused == nullptr) return E_POINTER;
    // Labels never take the focus, so the form itself is the only possible answer. GetFocus sees
    // only the calling thread's windows, which is another reason for the calls to run on the
    // form's thread.
    if (GetFocus() == form_->window) return Number(CHILDID_SELF, focused);
    return Nothing(focused);
  }

  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selected) override {
    if (form_ == nullptr) return RPC_E_DISCONNECTED;
    return Nothing(selected);
  }

  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
    if (action == nullptr) return E_POINTER;
    *action = nullptr;
    HRESULT checked = Check(child);
    if (FAILED(checked)) return checked;
    // The same test as in accDoDefaultAction: an action is named only where it can be asked for.
    if (IsSelf(child) || !IsButton(child.lVal)) return DISP_E_MEMBERNOTFOUND;
    return Text("押す", action);
  }

  HRESULT STDMETHODCALLTYPE accSelect(LONG, VARIANT child) override {
    HRESULT checked = Check(child);
    return FAILED(checked) ? checked : DISP_E_MEMBERNOTFOUND;
  }

  HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height,
                                        VARIANT child) override {
    if (left == nullptr || top == nullptr || width == nullptr || height == nullptr) {
      return E_POINTER;
    }
    HRESULT checked = Check(child);
    if (FAILED(checked)) return checked;
    // Both branches give the area in device pixels of the client area. Only its corner is moved to
    // the screen; the size comes from the unmoved edges. A label at (10, 20)-(110, 50) in a client
    // area that starts at (300, 200) on the screen gives left 310, top 220, width 100, height 30.
    RECT area{};
    if (IsSelf(child)) {
      GetClientRect(form_->window, &area);
    } else {
      area = form_->ToDevice(Child(child.lVal)->Bounds());
    }
    POINT origin{area.left, area.top};
    ::ClientToScreen(form_->window, &origin);
    *left = origin.x;
    *top = origin.y;
    *width = area.right - area.left;
    *height = area.bottom - area.top;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override {
    if (end == nullptr) return E_POINTER;
    end->vt = VT_EMPTY;
    HRESULT checked = Check(start);
    if (FAILED(checked)) return checked;
    const LONG count = static_cast<LONG>(Labels().size());
    // 0 stands for nowhere to go, and directions not handled leave it so. With three labels, next
    // from 3 gives 4 and previous from 1 gives 0; both end in S_FALSE, as does the last child of a
    // form without labels. Hidden labels are not skipped.
    LONG to = 0;
    if (IsSelf(start)) {
      if (direction == NAVDIR_FIRSTCHILD) to = 1;
      if (direction == NAVDIR_LASTCHILD) to = count;
    } else if (direction == NAVDIR_NEXT) {
      to = start.lVal + 1;
    } else if (direction == NAVDIR_PREVIOUS) {
      to = start.lVal - 1;
    }
    if (to < 1 || to > count) return S_FALSE;
    return Number(to, end);
  }

  HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* found) override {
    if (found == nullptr) return E_POINTER;
    found->vt = VT_EMPTY;
    if (form_ == nullptr) return RPC_E_DISCONNECTED;
    POINT point{x, y};
    ::ScreenToClient(form_->window, &point);
    RECT client{};
    GetClientRect(form_->window, &client);
    // The right column and bottom row of the client rectangle count as outside. Inside it but on
    // no visible label, the answer is the form itself.
    if (PtInRect(&client, point) == FALSE) return S_FALSE;
    // The last made label is drawn on top.
    const std::vector<Label*> labels = Labels();
    // Bounds are in the form's own pixels, so the device point is converted before it is compared.
    const Point inside = form_->FromDevice(point);
    // Counts down from the last label; the test comes before the decrement, so the unsigned index
    // stops at 0 and an empty list is not entered.
    for (size_t i = labels.size(); i-- > 0;) {
      if (labels[i]->Visible() && labels[i]->Bounds().Contains(inside)) {
        return Number(static_cast<LONG>(i + 1), found);
      }
    }
    return Number(CHILDID_SELF, found);
  }

  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
    // S_OK means only that the press was posted. Whether the label and the form can be pressed is
    // tested in PressAccessibleLabel, which looks the id up again.
    HRESULT checked = Check(child);
    if (FAILED(checked)) return checked;
    if (IsSelf(child) || !IsButton(child.lVal)) return DISP_E_MEMBERNOTFOUND;
    // After the client's call has been answered: the click may open a modal window.
    PostMessageW(form_->window, kAccessiblePressMessage, static_cast<WPARAM>(child.lVal), 0);
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

 private:
  // Private, so that the object can end only through Release.
  ~FormAccessible() = default;

  // Reads lVal without looking at the type, so Check must have accepted the VARIANT first.
  static bool IsSelf(const VARIANT& child) { return child.lVal == CHILDID_SELF; }

  bool IsButton(LONG id) const {
    const Label* label = Child(id);
    return label != nullptr && label->Accessibility().role == Accessible::Role::Button;
  }

  // S_OK for this object or one of its children; the error to answer otherwise.
  HRESULT Check(const VARIANT& child) const {
    // The order matters: the labels can be found only through the form, and lVal means something
    // only once the type is known to be VT_I4.
    if (form_ == nullptr || form_->window == nullptr) return RPC_E_DISCONNECTED;
    if (child.vt != VT_I4) return E_INVALIDARG;
    if (!IsSelf(child) && Child(child.lVal) == nullptr) return E_INVALIDARG;
    return S_OK;
  }

  // The answer for texts that neither the form nor its labels have: null and S_FALSE, but still an
  // error for a bad child or a form that is gone.
  HRESULT None(const VARIANT& child, BSTR* text) const {
    if (text == nullptr) return E_POINTER;
    *text = nullptr;
    HRESULT checked = Check(child);
    return FAILED(checked) ? checked : S_FALSE;
  }

  struct Told {
    std::string name;
    bool visible = false;
  };

  // Not owned; null once Disconnect has run.
  Form::Impl* form_;
  // Starts at 1 for the reference held in form.accessible, which EndAccessible gives back.
  ULONG references_ = 1;
  // What Announce last told of each label. The keys serve only to tell labels apart and are not
  // followed.
  std::map<const Label*, Told> told_;
};

// Calling it again keeps the object there is, and with it the record of what was told.
void StartAccessible(Form::Impl& form) {
  if (form.accessible == nullptr) form.accessible = new FormAccessible(form);
}

bool AnswerGetObject(Form::Impl& form, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  // Only the low 32 bits are compared: OBJID_CLIENT is negative, and a 64-bit lParam may carry it
  // with or without its sign extended. False leaves the request to the caller.
  if (static_cast<DWORD>(lParam) != static_cast<DWORD>(OBJID_CLIENT)) return false;
  const Libraries& libraries = Loaded();
  if (!libraries.Ready()) return false;
  if (form.accessible == nullptr) form.accessible = new FormAccessible(form);
  // LresultFromObject takes a reference of its own for the client, so the form's stays with
  // form.accessible.
  result = libraries.lresultFromObject(__uuidof(IAccessible), wParam,
                                       static_cast<IAccessible*>(form.accessible));
  return true;
}

void AccessibleLabelsChanged(Form::Impl& form) {
  if (form.accessible == nullptr || form.accessibleCheckPending || form.window == nullptr) {
    return;
  }
  // Many changes in a row share one message: the flag holds back further posts until
  // AnnounceAccessibleLabels clears it, and Announce then compares just the final names.
  form.accessibleCheckPending = true;
  PostMessageW(form.window, kAccessibleCheckMessage, 0, 0);
}

void AnnounceAccessibleLabels(Form::Impl& form) {
  // Cleared before announcing, so that a change made meanwhile posts a new check instead of being
  // lost.
  form.accessibleCheckPending = false;
  if (form.accessible != nullptr) form.accessible->Announce();
}

void PressAccessibleLabel(Form::Impl& form, WPARAM child) {
  // Bounded before the cast to LONG, which could cut a large 64-bit value down to a valid id:
  // 0x100000001 would become 1.
  if (form.accessible == nullptr || child > 0xFFFF) return;
  Label* label = form.accessible->Child(static_cast<LONG>(child));
  // What the mouse could not press is not pressed: a hidden label, a disabled or hidden form.
  if (label == nullptr || !label->Visible() || IsWindowEnabled(form.window) == FALSE ||
      IsWindowVisible(form.window) == FALSE) {
    return;
  }
  Application& app = form.app;
  // The handlers run in the order down, click, up, and one that is not set is skipped. The label
  // pointer is used again after each, so no handler may destroy the label.
  if (label->OnMouseDown) app.Guard([label] { label->OnMouseDown(*label); });
  app.Guard([label] {
    if (label->OnClick) label->OnClick(*label);
    if (label->OnMouseUp) label->OnMouseUp(*label);
  });
}

void AccessibleFormShown(Form::Impl& form) {
  if (form.kind != Form::Kind::Tool || form.window == nullptr) return;
  NotifyWinEvent(EVENT_SYSTEM_ALERT, form.window, OBJID_CLIENT, CHILDID_SELF);
}

void EndAccessible(Form::Impl& form) {
  // Call while the form still exists. Disconnect comes before Release because clients may keep the
  // object alive, and it must not reach the form by then. The null pointer makes the other hooks
  // that use the object do nothing, though StartAccessible or AnswerGetObject would make a new
  // one.
  if (form.accessible == nullptr) return;
  form.accessible->Disconnect();
  form.accessible->Release();
  form.accessible = nullptr;
}

}  // namespace platform::win32
