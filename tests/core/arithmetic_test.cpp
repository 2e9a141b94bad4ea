// The four operations and memory plus: 64-bit significand, rounding to binary64 at the store,
// and the faults decided from the values.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <ostream>

#include "core/arithmetic.h"
#include "core/errors.h"

namespace {

// Each table row pairs a deferred arithmetic call with the outcome it must have, a stored double
// or one of three faults. The parameterized test runs the call, turns a caught exception into an
// Outcome and checks its message text on the way. It then compares the outcome first and the value
// second, the value only when the call returned one.
enum class Outcome { Value, ZeroDivide, InvalidOp, Overflow };

// The operation is a callable, not a result, because it may throw: it has to run inside the test's
// try block and not while the table is being built. Fault rows leave value at 0, which is then not
// compared.
struct OperationCase {
  const char* name;
  std::function<double()> operation;
  Outcome outcome;
  double value = 0;
};

// The largest finite double, (2 - 2^-52) * 2^1023. Its last unit is 2^971, so half a unit is the
// 2^970 used in the overflow tie row.
constexpr double kMax = std::numeric_limits<double>::max();

// gtest names a row by its name.
void PrintTo(const OperationCase& row, std::ostream* out) { *out << row.name; }

class OperationTable : public testing::TestWithParam<OperationCase> {};

TEST_P(OperationTable, StoresOrFaults) {
  const OperationCase& row = GetParam();
  // This stands unless a handler replaces it, so a normal return needs no assignment of its own.
  Outcome outcome = Outcome::Value;
  double value = 0;
  try {
    // An exception of another type passes all three handlers and gtest reports it as a failure of
    // this row.
    value = row.operation();
  } catch (const core::EZeroDivide& error) {
    outcome = Outcome::ZeroDivide;
    EXPECT_EQ(error.Message(), core::kZeroDivideMessage);
  } catch (const core::EInvalidOp& error) {
    outcome = Outcome::InvalidOp;
    EXPECT_EQ(error.Message(), core::kInvalidOpMessage);
  } catch (const core::EOverflow& error) {
    outcome = Outcome::Overflow;
    EXPECT_EQ(error.Message(), core::kOverflowMessage);
  }
  // Fatal on purpose of order: after a wrong outcome, a comparison with the row's default 0 would
  // only add a misleading second failure.
  ASSERT_EQ(outcome, row.outcome);
  if (outcome == Outcome::Value) {
    // Bytes are compared because == holds 0.0 and -0.0 equal. Multiply(-5, 0) must give -0.0, and
    // a plain 0.0 there differs in the sign bit and fails.
    EXPECT_EQ(std::memcmp(&value, &row.value, sizeof value), 0) << value << " vs " << row.value;
  }
}

using core::Add;
using core::Divide;
using core::MemoryPlus;
using core::Multiply;
using core::Subtract;

// The subnormal rows work in units of 2^-1074. 2^-1000 * 2^-74 is exactly one unit; with 2^-75 it
// is half a unit, a tie that goes to the even neighbour, zero; 1.5 times that is three quarters of
// a unit and rounds up to one. In the MemoryPlus rows the first operand is a long double: 2^1024
// is beyond a double, but 2^1024 - 2^1023 = 2^1023 fits again, so only the sum decides about
// overflow.
INSTANTIATE_TEST_SUITE_P(
    Rows, OperationTable,
    testing::Values(
        OperationCase{"OneThird", [] { return Divide(1, 3); }, Outcome::Value, 1.0 / 3},
        OperationCase{"ZeroDividedByFive", [] { return Divide(0, 5); }, Outcome::Value, 0},
        OperationCase{"DivideByZero", [] { return Divide(5, 0); }, Outcome::ZeroDivide},
        OperationCase{"NegativeByNegativeZero", [] { return Divide(-5, -0.0); },
                      Outcome::ZeroDivide},
        OperationCase{"ZeroByZero", [] { return Divide(0, 0); }, Outcome::InvalidOp},
        OperationCase{"NegativeZeroByZero", [] { return Divide(-0.0, 0); }, Outcome::InvalidOp},
        OperationCase{"QuotientTooLarge", [] { return Divide(kMax, 0.5); }, Outcome::Overflow},
        OperationCase{"QuotientUnderflows", [] { return Divide(1e-300, 1e300); }, Outcome::Value,
                      0},
        OperationCase{"ProductTooLarge", [] { return Multiply(1e300, 1e300); }, Outcome::Overflow},
        OperationCase{"ProductUnderflows", [] { return Multiply(1e-300, 1e-300); }, Outcome::Value,
                      0},
        OperationCase{"SmallestSubnormal", [] { return Multiply(0x1p-1000, 0x1p-74); },
                      Outcome::Value, 0x1p-1074},
        OperationCase{"HalfSubnormalTiesToZero", [] { return Multiply(0x1p-1000, 0x1p-75); },
                      Outcome::Value, 0},
        OperationCase{"ThreeQuartersSubnormalRoundsUp",
                      [] { return Multiply(0x1.8p-1000, 0x1p-75); }, Outcome::Value, 0x1p-1074},
        OperationCase{"NegativeZeroProduct", [] { return Multiply(-5, 0); }, Outcome::Value, -0.0},
        OperationCase{"SumTooLarge", [] { return Add(kMax, kMax); }, Outcome::Overflow},
        // kMax + half its last unit is a tie between kMax (odd) and infinity: it overflows.
        OperationCase{"SumAtOverflowTie", [] { return Add(kMax, 0x1p970); }, Outcome::Overflow},
        OperationCase{"SumBelowOverflowTie", [] { return Add(kMax, 0x1p969); }, Outcome::Value,
                      kMax},
        // 1 + 2^-53 + 2^-80 keeps 1 + 2^-53 in 64 bits, a tie that the store sends to 1.
        OperationCase{"SumRoundedTwice", [] { return Add(1, 0x1.0000002p-53); }, Outcome::Value,
                      1.0},
        OperationCase{"NegativeZeroSum", [] { return Add(-0.0, -0.0); }, Outcome::Value, -0.0},
        OperationCase{"DifferenceTooLarge", [] { return Subtract(-kMax, kMax); },
                      Outcome::Overflow},
        OperationCase{"ZeroDifference", [] { return Subtract(0.0, 0.0); }, Outcome::Value, 0.0},
        OperationCase{"Difference", [] { return Subtract(10, 3); }, Outcome::Value, 7},
        OperationCase{"MemoryPlusBeyondDoubleComesBack",
                      [] { return MemoryPlus(0x1p1024L, -0x1p1023); }, Outcome::Value, 0x1p1023},
        OperationCase{"MemoryPlusTooLarge", [] { return MemoryPlus(1e400L, -kMax); },
                      Outcome::Overflow},
        OperationCase{"MemoryPlusTiny", [] { return MemoryPlus(1e-4000L, 0); }, Outcome::Value, 0}),
    [](const testing::TestParamInfo<OperationCase>& info) { return info.param.name; });

}  // namespace
