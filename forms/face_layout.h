#pragma once

// The face's hot areas: where each key label of the calculator window lies on the face
// picture, its hint, and what it is (a calculator key or one of the face's other controls).
// Standard C++ and core/keys.h only, so that a test without the window layer reads the same
// table the window is made from.
//
// Who calls it: TForm1 (forms/Unit1.cpp) creates its key labels from it and finds the face key
// of a calculator key in it; tests/assets holds it against the face picture.

#include <cstddef>
#include <iterator>
#include <string_view>
#include <variant>

#include "core/keys.h"

namespace forms {

// The face's controls that are no calculator key.
enum class FaceControl {
  Exit,    // closes the window
  Help,    // shows the credit line
  Status,  // the word mark: shows the registers' status line
  Egg,     // the unmarked spot between the display and the keypad: the elliptical outline
};

// A label's hot area. The calculator keys' areas are 18 x 16 on their printed keys; the word
// mark's and the egg spot's are larger.
struct HotArea {
  std::string_view label;  // the label's name
  int x, y, width, height;
  std::string_view hint;
  std::variant<core::Key, FaceControl> what;
};

// In the labels' creation order.
inline constexpr HotArea kHotAreas[] = {
    {"Label4", 20, 98, 18, 16, "終了", FaceControl::Exit},
    {"Label5", 43, 98, 18, 16, "ヘルプ", FaceControl::Help},
    {"Label6", 66, 98, 18, 16, "バック", core::Key::Back},
    {"Label7", 89, 98, 18, 16, "クリヤー", core::Key::Clear},
    {"Label8", 112, 98, 18, 16, "オール クリヤー", core::Key::AllClear},
    {"Label9", 20, 120, 18, 16, "メモリー  クリヤー", core::Key::MemoryClear},
    {"Label10", 43, 120, 18, 16, "１", core::Key::Digit1},
    {"Label11", 66, 120, 18, 16, "２", core::Key::Digit2},
    {"Label12", 89, 120, 18, 16, "３", core::Key::Digit3},
    {"Label13", 112, 120, 18, 16, "÷", core::Key::Divide},
    {"Label14", 20, 140, 18, 16, "メモリー  リード", core::Key::MemoryRead},
    {"Label15", 43, 140, 18, 16, "４", core::Key::Digit4},
    {"Label16", 66, 140, 18, 16, "５", core::Key::Digit5},
    {"Label17", 89, 140, 18, 16, "６", core::Key::Digit6},
    {"Label18", 112, 140, 18, 16, "×", core::Key::Multiply},
    {"Label19", 20, 161, 18, 16, "メモリー  セット", core::Key::MemorySet},
    {"Label20", 43, 161, 18, 16, "７", core::Key::Digit7},
    {"Label21", 66, 161, 18, 16, "８", core::Key::Digit8},
    {"Label22", 89, 161, 18, 16, "９", core::Key::Digit9},
    {"Label23", 112, 161, 18, 16, "－", core::Key::Minus},
    {"Label24", 20, 182, 18, 16, "メモリー  プラス", core::Key::MemoryPlus},
    {"Label25", 43, 182, 18, 16, "０", core::Key::Digit0},
    {"Label26", 66, 182, 18, 16, "小数点", core::Key::Point},
    {"Label27", 89, 182, 18, 16, "＝", core::Key::Equals},
    {"Label28", 112, 182, 18, 16, "＋", core::Key::Plus},
    {"Label1", 17, 16, 33, 13, "データ表示", FaceControl::Status},
    {"Label2", 56, 80, 33, 17, "たまごっち モード", FaceControl::Egg},
};

inline constexpr std::size_t kNoHotArea = std::size(kHotAreas);

// The index in kHotAreas of a calculator key's or a face control's area; kNoHotArea for none.
constexpr std::size_t HotAreaIndex(std::variant<core::Key, FaceControl> what) {
  for (std::size_t i = 0; i < std::size(kHotAreas); ++i)
    if (kHotAreas[i].what == what) return i;
  return kNoHotArea;
}

constexpr bool EveryKeyHasOneHotArea() {
  for (const core::KeyWords& entry : core::kKeys) {
    int areas = 0;
    for (const HotArea& area : kHotAreas) areas += area.what == decltype(area.what)(entry.key);
    if (areas != 1) return false;
  }
  return true;
}
static_assert(EveryKeyHasOneHotArea(), "every calculator key has one hot area on the face");

}  // namespace forms
