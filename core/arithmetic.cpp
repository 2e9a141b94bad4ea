#include "core/arithmetic.h"

#include "core/errors.h"
#include "core/number_text.h"

namespace core {

// The operands are finite binary64 values, so every fault can be told from them and from the
// extended result; nothing relies on floating-point traps or flags.

double Divide(double left, double right) {
  if (right == 0) {
    if (left == 0) throw EInvalidOp(std::string(kInvalidOpMessage));
    throw EZeroDivide(std::string(kZeroDivideMessage));
  }
  return Store(static_cast<long double>(left) / right);
}

double Multiply(double left, double right) { return Store(static_cast<long double>(left) * right); }

double Add(double left, double right) { return Store(static_cast<long double>(left) + right); }

double Subtract(double left, double right) { return Store(static_cast<long double>(left) - right); }

double MemoryPlus(long double parsed, double memory) { return Store(parsed + memory); }

}  // namespace core
