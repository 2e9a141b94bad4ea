// The calculator window on the offscreen platform (the Qt backend): a digit key and the back key,
// each with its repaint of the display, on a short display text and a long one (the display label
// draws only the tail that fills it, so both should cost the same); a new result fitted to the
// display and repainted; a key inverted and restored.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QWindow>
#include <string>

#include "forms/Unit1.h"
#include "platform/application.h"
#include "platform/qt/backend.h"
#include "platform/qt/convert.h"
#include "settings/settings.h"

namespace {

// The form shown and exposed, so that a repaint draws: the offscreen platform exposes a window
// shown once its events have been handled.
void ShowExposed(TForm1& form) {
  form.Show();
  while (form.Backend().windowHandle() == nullptr || !form.Backend().windowHandle()->isExposed()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
}

// The window reads and writes its settings; keep them out of the build tree.
settings::SettingsFile BenchSettings() {
  return settings::SettingsFile(QDir::temp().filePath("mirukaru-forms-bench.ini").toStdString());
}

// One iteration: a digit key typed and the display repainted, then the back key, which gives the
// text before the digit, and the display repainted again; so every iteration starts at the
// length it names.
void BM_DigitAndBackKeysWithRepaints(benchmark::State& state) {
  TForm1 form(platform::Application::Instance(), BenchSettings());
  ShowExposed(form);
  const auto length = static_cast<size_t>(state.range(0));
  form.SetDisplayText(core::Text(std::string(length, '9')));
  const QRect display = platform::qt::ToQRect(form.ekisyou->Bounds());
  for (auto _ : state) {
    form.Label10Click(*form.Label20);
    form.Backend().repaint(display);
    form.Label6Click(*form.Label6);
    form.Backend().repaint(display);
  }
  if (form.DisplayText().View().size() != length) state.SkipWithError("the length changed");
  state.SetLabel(std::to_string(length) + " characters");
}
BENCHMARK(BM_DigitAndBackKeysWithRepaints)->Arg(1)->Arg(100000);

// A result the display has not shown before, each time: its ink is measured at the sizes the
// fit tries (here it fits at 12 px), then the display repaints.
void BM_NewResultFittedAndRepainted(benchmark::State& state) {
  TForm1 form(platform::Application::Instance(), BenchSettings());
  ShowExposed(form);
  unsigned long long serial = 0;
  for (auto _ : state) {
    form.SetDisplayText(core::Text("0." + std::to_string(100000000000000ULL + ++serial * 7919)));
    form.Backend().repaint(platform::qt::ToQRect(form.ekisyou->Bounds()));
  }
}
BENCHMARK(BM_NewResultFittedAndRepainted);

void BM_InvertKeyPair(benchmark::State& state) {
  TForm1 form(platform::Application::Instance(), BenchSettings());
  ShowExposed(form);
  for (auto _ : state) {
    form.InvertKey(*form.Label20);
    form.InvertKey(*form.Label20);
    form.Backend().repaint(platform::qt::ToQRect(form.Label20->Bounds()));
  }
}
BENCHMARK(BM_InvertKeyPair);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  platform::Application app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
