#pragma once

// A backend of the window rules without any window system: each window records what the rules
// asked of it in one log shared by the program's windows, and keeps the state a window system
// would (shown, active, enabled, on top, the running timer, the hint on the screen).
//
// Who calls it: the tests of the window rules (window_rules_test.cpp).

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/window_rules.h"

namespace fake {

using platform::Point;

// The log of a program's windows: "close main", "capture on", "hint 窓", ...
struct Log {
  std::vector<std::string> entries;

  void Add(std::string entry) { entries.push_back(std::move(entry)); }
  // All entries since the last Take, comma separated.
  std::string Take() {
    std::string all;
    for (const auto& entry : entries) all += (all.empty() ? "" : ", ") + entry;
    entries.clear();
    return all;
  }
};

class Application final : public platform::ApplicationRules::Host {
 public:
  explicit Application(Log& log) : log_(log) {}
  void CloseErrorBoxes() override { log_.Add("close error boxes"); }
  void EndMessageLoop() override { log_.Add("end loop"); }

  platform::ApplicationRules rules{*this};

 private:
  Log& log_;
};

class Window final : public platform::WindowRules {
 public:
  Window(std::string name, Log& log, Application* app = nullptr)
      : name_(std::move(name)), log_(log), app_(app) {
    if (app_ != nullptr) app_->rules.AddWindow(this);
  }
  ~Window() override {
    if (app_ != nullptr) app_->rules.RemoveWindow(this);
  }

  // A label whose handlers write to the log: "down A", "click A", "up A".
  platform::Label& AddKey(const std::string& name, platform::Rect bounds) {
    platform::Label& key = AddLabel(name);
    key.SetBounds(bounds.left, bounds.top, bounds.width, bounds.height);
    key.OnMouseDown = [this, name](platform::Label&) { log_.Add("down " + name); };
    key.OnMouseUp = [this, name](platform::Label&) { log_.Add("up " + name); };
    key.OnClick = [this, name](platform::Label&) {
      log_.Add("click " + name);
      if (failClick) throw std::runtime_error("key failed");
    };
    return key;
  }

  void Invalidate(const platform::Rect&) override {}
  bool IsVisible() const override { return visible; }
  bool IsActive() const override { return active; }
  bool IsEnabled() const override { return enabled; }
  void SetEnabled(bool on) override {
    enabled = on;
    log_.Add((on ? "enable " : "disable ") + name_);
  }
  void SetTopmost(bool on) override {
    topmost = on;
    log_.Add((on ? "topmost " : "not topmost ") + name_);
  }
  void Activate() override { log_.Add("activate " + name_); }
  // A window closes the way a backend's does: a modal one leaves its loop, the main one ends
  // the program.
  void Close() override {
    log_.Add("close " + name_);
    visible = false;
    inModalLoop = false;
    if (app_ != nullptr && app_->rules.MainWindow() == this) app_->rules.MainWindowClosed();
  }
  bool InModalLoop() const override { return inModalLoop; }
  platform::Size MeasureLabelText(const platform::FontDescription&,
                                  std::string_view text) const override {
    return {6 * static_cast<int>(text.size()), 12};
  }
  Point ClientToScreen(Point point) const override { return point + Point{1000, 500}; }
  bool InsideOutline(Point point) const override { return outline.Contains(point); }
  void SetMouseCapture(bool on) override {
    if (on != captured) log_.Add(on ? "capture on" : "capture off");
    captured = on;
  }
  void StartWindowDrag(Point travel) override {
    log_.Add("drag by " + std::to_string(travel.x) + "," + std::to_string(travel.y));
  }
  void StartHintTimer(int milliseconds) override { timerMs = milliseconds; }
  void StopHintTimer() override { timerMs = 0; }
  void ShowHintText(const std::string& text) override { hintShown = text; }
  void HideHintText() override { hintShown.clear(); }
  bool ApplicationActive() const override { return applicationActive; }
  bool Guarded(const std::function<void()>& action) override {
    try {
      action();
      return true;
    } catch (const std::exception& failure) {
      log_.Add(std::string("error box: ") + failure.what());
    }
    return false;
  }

  // The running hint timer runs out.
  void FireTimer() {
    timerMs = 0;
    HintTimerFired();
  }

  bool visible = true;
  bool active = false;
  bool enabled = true;
  bool topmost = true;
  bool inModalLoop = false;
  bool captured = false;
  bool applicationActive = true;
  bool failClick = false;
  platform::Rect outline{0, 0, 150, 235};
  int timerMs = 0;  // the running hint timer, 0: none
  std::string hintShown;

 private:
  std::string name_;
  Log& log_;
  Application* app_;
};

}  // namespace fake
