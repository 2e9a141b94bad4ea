// mirukaru-wine-accessibility.exe: an accessibility client (MSAA) of the calculator for the
// end-to-end tests, run under Wine in the test's own prefix (test_wine_accessibility.py calls
// it). It finds the form window by its class and title and reads the object of its client
// area the ordinary way, from another process: AccessibleObjectFromWindow(OBJID_CLIENT).
//
//   client tree TITLE OUT.txt        writes one line per child of the client area:
//                                    id, role, state (hex), name, value, left, top, width,
//                                    height (screen pixels), tab-separated, in UTF-8; the
//                                    first line is the object itself (id 0)
//   client press TITLE OUT.txt NAME...
//                                    the default action of each child named NAME, in order;
//                                    writes one line per name: its result (hex)
//   client watch TITLE OUT.txt COUNT READY.txt
//                                    listens to the window's name changes (SetWinEventHook,
//                                    out of context), writes READY.txt once listening, then
//                                    one line per change, as each comes: the changed child's
//                                    id and new name; ends after COUNT changes or 20 s
//
// Exit codes: 0 done, 2 usage, 3 no such window, 4 the object could not be had (its result in
// OUT.txt), 5 a name that no child has.

#include <windows.h>
// After windows.h.
#include <oleacc.h>

#include <cstdio>
#include <deque>
#include <string>
#include <vector>

namespace {

constexpr wchar_t kFormClass[] = L"MirukaruForm";

std::string Utf8(const wchar_t* text, int length) {
  if (text == nullptr || length <= 0) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), size, nullptr, nullptr);
  return out;
}

std::string Take(BSTR text) {
  std::string out = Utf8(text, text != nullptr ? static_cast<int>(SysStringLen(text)) : 0);
  SysFreeString(text);
  return out;
}

VARIANT Child(LONG id) {
  VARIANT child;
  VariantInit(&child);
  child.vt = VT_I4;
  child.lVal = id;
  return child;
}

std::string Hex(long value) {
  char text[16];
  std::snprintf(text, sizeof text, "%08lx", static_cast<unsigned long>(value));
  return text;
}

struct Element {
  LONG id = 0;
  long role = 0;
  long state = 0;
  std::string name;
  std::string value;
  LONG left = 0, top = 0, width = 0, height = 0;
};

Element Read(IAccessible* object, LONG id) {
  Element element;
  element.id = id;
  const VARIANT child = Child(id);
  VARIANT out;
  VariantInit(&out);
  if (SUCCEEDED(object->get_accRole(child, &out)) && out.vt == VT_I4) element.role = out.lVal;
  VariantClear(&out);
  if (SUCCEEDED(object->get_accState(child, &out)) && out.vt == VT_I4) element.state = out.lVal;
  VariantClear(&out);
  BSTR text = nullptr;
  if (object->get_accName(child, &text) == S_OK) element.name = Take(text);
  text = nullptr;
  if (object->get_accValue(child, &text) == S_OK) element.value = Take(text);
  object->accLocation(&element.left, &element.top, &element.width, &element.height, child);
  return element;
}

std::vector<Element> Tree(IAccessible* object) {
  std::vector<Element> elements{Read(object, CHILDID_SELF)};
  LONG count = 0;
  object->get_accChildCount(&count);
  for (LONG id = 1; id <= count; ++id) elements.push_back(Read(object, id));
  return elements;
}

bool Write(const std::wstring& path, const std::string& text) {
  FILE* file = _wfopen(path.c_str(), L"wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  return std::fclose(file) == 0 && written;
}

std::string watched;
int changes = 0;
HWND watchedWindow = nullptr;
std::wstring watchedOut;
// Reading a name is a call into the calculator's process, and while it waits this thread's
// apartment hands out the next event: a change that comes in during a read waits here, so
// that the changes are read and written in the order they were told.
std::deque<LONG> waitingChanges;
bool reading = false;

std::string NameOf(HWND window, LONG object, LONG child) {
  IAccessible* element = nullptr;
  VARIANT id;
  VariantInit(&id);
  if (FAILED(AccessibleObjectFromEvent(window, static_cast<DWORD>(object),
                                       static_cast<DWORD>(child), &element, &id))) {
    return {};
  }
  BSTR text = nullptr;
  std::string name;
  if (element->get_accName(id, &text) == S_OK) name = Take(text);
  element->Release();
  return name;
}

void CALLBACK Changed(HWINEVENTHOOK, DWORD, HWND window, LONG object, LONG child, DWORD, DWORD) {
  // The program's other windows (a hint's tool tip among them) change names too.
  if (object != OBJID_CLIENT || window != watchedWindow) return;
  waitingChanges.push_back(child);
  if (reading) return;
  reading = true;
  while (!waitingChanges.empty()) {
    const LONG next = waitingChanges.front();
    waitingChanges.pop_front();
    watched += std::to_string(next) + "\t" + NameOf(window, object, next) + "\n";
    ++changes;
    // Written as it goes, so that a test can wait for one change before it makes the next.
    Write(watchedOut, watched);
  }
  reading = false;
}

int Watch(HWND window, const std::wstring& out, int count, const std::wstring& ready) {
  watchedWindow = window;
  watchedOut = out;
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_NAMECHANGE, EVENT_OBJECT_NAMECHANGE, nullptr,
                                       Changed, process, 0, WINEVENT_OUTOFCONTEXT);
  if (hook == nullptr) return 4;
  if (!Write(ready, "ready\n")) return 6;
  const ULONGLONG end = GetTickCount64() + 20000;
  while (changes < count && GetTickCount64() < end) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  }
  UnhookWinEvent(hook);
  return Write(out, watched) ? 0 : 6;
}

int Run(int count, wchar_t** args) {
  const std::wstring mode = args[1];
  HWND window = FindWindowW(kFormClass, args[2]);
  if (window == nullptr) return 3;
  if (mode == L"watch") return Watch(window, args[3], _wtoi(args[4]), args[5]);
  IAccessible* object = nullptr;
  const HRESULT got =
      AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                 reinterpret_cast<void**>(&object));
  if (FAILED(got) || object == nullptr) {
    Write(args[3], Hex(got) + "\n");
    return 4;
  }
  std::string out;
  int code = 0;
  if (mode == L"tree") {
    for (const Element& e : Tree(object)) {
      out += std::to_string(e.id) + "\t" + std::to_string(e.role) + "\t" + Hex(e.state) + "\t" +
             e.name + "\t" + e.value + "\t" + std::to_string(e.left) + "\t" +
             std::to_string(e.top) + "\t" + std::to_string(e.width) + "\t" +
             std::to_string(e.height) + "\n";
    }
  } else {
    const std::vector<Element> elements = Tree(object);
    for (int i = 4; i < count; ++i) {
      const std::string name = Utf8(args[i], static_cast<int>(wcslen(args[i])));
      LONG id = -1;
      for (const Element& e : elements) {
        if (e.id != CHILDID_SELF && e.name == name) id = e.id;
      }
      if (id < 0) {
        code = 5;
        break;
      }
      out += Hex(object->accDoDefaultAction(Child(id))) + "\n";
    }
  }
  object->Release();
  if (!Write(args[3], out)) return 6;
  return code;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  int count = 0;
  wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &count);
  const std::wstring mode = count > 1 ? args[1] : L"";
  if (!((mode == L"tree" && count == 4) || (mode == L"press" && count >= 5) ||
        (mode == L"watch" && count == 6))) {
    return 2;
  }
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  const int code = Run(count, args);
  CoUninitialize();
  return code;
}
