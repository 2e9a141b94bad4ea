#pragma once

namespace core {

// The calculator's operations. Each is computed with a 64-bit significand, rounded to nearest
// even, and rounded to binary64 by the store into the register; errors are decided from the
// values and thrown at the store: x / 0 with x != 0 -> EZeroDivide, 0 / 0 -> EInvalidOp, a
// result beyond binary64 -> EOverflow. Underflow is not an error.
double Divide(double left, double right);
double Multiply(double left, double right);
double Add(double left, double right);
double Subtract(double left, double right);
// Memory plus: the parsed display value (still extended) plus the memory.
double MemoryPlus(long double parsed, double memory);

}  // namespace core
