#pragma once

// The texts kept from one run to the next, so that a window can draw its first frame before any
// font is loaded: each text's font, extent and ink as the last run measured them. Loading a font
// (with the system's font configuration) costs more than all the rest of a start; a text found
// here is measured and drawn from what was kept, and the fonts are loaded once the first frame
// is on the screen, when the kept texts are measured again and any that the fonts draw
// differently are replaced and drawn again.
//
// The store's file format is here (Encode/DecodeStoredTexts, pure, also for the fuzz target),
// and the measuring cache's side of it (platform/text_extent.cpp). Who calls it: the Qt
// backend's application object (platform/qt/application.cpp), which reads and writes the file
// (platform/qt/text_store_file.cpp), and the tests. The Win32 backend keeps no store: its
// fonts come with the system and a first frame costs no more than a bare window's there.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/label.h"

namespace platform {

struct StoredText {
  FontDescription font;
  std::string text;
  TextExtent extent;
  TextInk ink;

  friend bool operator==(const StoredText&, const StoredText&) = default;
};

// How many texts the store keeps, and the most coverage bytes of their inks together.
inline constexpr std::size_t kStoredTextsMost = 32;
inline constexpr std::size_t kStoredInkBytesMost = 256 * 1024;

// The file's bytes for `texts`. `renderer` names what drew them (the toolkit's version and the
// store's format): a store written by another renderer is not used.
std::string EncodeStoredTexts(const std::vector<StoredText>& texts, std::string_view renderer);
// The texts of a file written by `renderer`; nothing when the bytes are not such a file whole
// (another renderer's, cut short, with bytes after its end, or with a size out of bounds).
std::optional<std::vector<StoredText>> DecodeStoredTexts(std::string_view bytes,
                                                         std::string_view renderer);

// ---- the measuring cache's side (platform/text_extent.cpp)

// Adds the kept texts to the measuring cache: MeasureTextExtent finds them without the backend,
// and InkBeforeFonts gives their ink, until ConfirmStoredTexts.
void AddStoredTexts(std::vector<StoredText> texts);
// The kept ink of `text` in `font` while the fonts have not measured it again; null otherwise.
std::shared_ptr<const TextInk> InkBeforeFonts(const FontDescription& font, std::string_view text);
// The first frame is on the screen: the texts measured until now are the start's.
void EndOfStart();
// Measures the kept texts again with the backend and replaces those found otherwise; true when
// any was. From then on they are drawn as every other text is.
bool ConfirmStoredTexts();
// What the store should keep now, at most kStoredTextsMost texts and kStoredInkBytesMost bytes
// of ink: the texts measured for the start first, then those measured last, then the kept ones
// not measured in this run, in their order. The inks of texts not kept are found with the
// backend; a backend that gives none keeps none.
std::vector<StoredText> TextsToStore();

}  // namespace platform
