#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace core {

// The failures of the calculator. Each carries the message the error box shows; ClassName()
// is the class's own name as the probe and the tests print it. Nothing in the core catches
// them: they travel to the application's guard.
class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : message_(std::move(message)) {}
  const std::string& Message() const { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }
  virtual const char* ClassName() const { return "Exception"; }

 private:
  std::string message_;
};

#define MIRUKARU_ERROR_CLASS(Name, Base)                     \
  class Name : public Base {                                 \
   public:                                                   \
    using Base::Base;                                        \
    const char* ClassName() const override { return #Name; } \
  };

MIRUKARU_ERROR_CLASS(EConvertError, Exception)
MIRUKARU_ERROR_CLASS(EMathError, Exception)
MIRUKARU_ERROR_CLASS(EZeroDivide, EMathError)
MIRUKARU_ERROR_CLASS(EInvalidOp, EMathError)
MIRUKARU_ERROR_CLASS(EOverflow, EMathError)
MIRUKARU_ERROR_CLASS(EUnderflow, EMathError)  // declared for completeness; never raised
#undef MIRUKARU_ERROR_CLASS

// The message of any failure: one of the calculator's whole (it may hold NUL bytes), any other
// by its what(). The application's guard reads failures with it (app/main.cpp).
std::string MessageOf(const std::exception& failure);

// The message texts, UTF-8.
inline constexpr std::string_view kZeroDivideMessage = "0 による浮動小数点数除算";
inline constexpr std::string_view kInvalidOpMessage = "不正な浮動小数点数演算命令";
inline constexpr std::string_view kOverflowMessage = "浮動小数点数のｵｰﾊﾞｰﾌﾛｰ";
inline constexpr std::string_view kUnderflowMessage = "浮動小数点数のｱﾝﾀﾞｰﾌﾛｰ";

// The conversion error for `text`: "'text' は浮動小数点数ではありません", or, when that message
// would take 4096 or more bytes in code page 932, "結果が 4096 文字以上あります".
EConvertError ConvertError(std::string_view text);

// The number of bytes `utf8` takes in code page 932: one for ASCII and half-width katakana,
// two for every other character, one for each byte that is not valid UTF-8.
size_t Cp932Length(std::string_view utf8);

}  // namespace core
