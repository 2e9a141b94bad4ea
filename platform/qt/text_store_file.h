#pragma once

// The file of the texts kept between runs (platform/text_store.h): in the user's cache folder,
// "mirukaru/drawn-texts". Read at start and written at the end by the Qt application object
// (platform/qt/application.cpp); the tests point XDG_CACHE_HOME elsewhere.
//
// It is a cache: a file or folder that cannot be used is passed over in silence, and the
// program starts as it would without it. Only a folder of the user's own that nobody else can
// write to is used, and only a plain file of the user's own in it is read.

#include <optional>
#include <string>

namespace platform::qt {

// The file's bytes; nothing when there is no usable file.
std::optional<std::string> ReadTextStoreFile();
// Replaces the file with `bytes` at once (a reader sees the old file or the new one whole).
void WriteTextStoreFile(const std::string& bytes);

}  // namespace platform::qt
