#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace core {

// A calculator text (the display text, the back text): UTF-8 bytes, any length.
//
// Typing copies the display into the back text before every digit, and the display may be
// megabytes long, so a copy must not copy the bytes. A Text is the first `size` bytes of a
// shared, append-only buffer: copying shares the buffer, and appending to the longest view
// of a buffer grows it in place (amortised constant). Only an append to a shorter view, whose
// buffer has grown past it meanwhile, copies.
class Text {
 public:
  Text() : Text(std::string_view{}) {}
  Text(std::string_view bytes)  // NOLINT: implicit, a text is naturally made from bytes
      : buffer_(std::make_shared<std::string>(bytes)), size_(bytes.size()) {}
  Text(const char* bytes) : Text(std::string_view(bytes)) {}  // NOLINT
  Text(std::string bytes)                                     // NOLINT
      : buffer_(std::make_shared<std::string>(std::move(bytes))), size_(buffer_->size()) {}

  std::string_view View() const { return {buffer_->data(), size_}; }
  std::string Str() const { return std::string(View()); }
  size_t Size() const { return size_; }
  bool Empty() const { return size_ == 0; }

  void Append(std::string_view tail) {
    if (buffer_->size() != size_) {
      if (buffer_.use_count() == 1) {
        buffer_->resize(size_);
      } else {
        auto fresh = std::make_shared<std::string>();
        fresh->reserve(size_ + tail.size());
        fresh->append(View());
        buffer_ = std::move(fresh);
      }
    }
    buffer_->append(tail);
    size_ = buffer_->size();
  }

  friend bool operator==(const Text& a, const Text& b) { return a.View() == b.View(); }
  friend bool operator==(const Text& a, std::string_view b) { return a.View() == b; }
  friend bool operator==(const Text& a, const char* b) { return a.View() == b; }

 private:
  std::shared_ptr<std::string> buffer_;
  size_t size_;
};

}  // namespace core
