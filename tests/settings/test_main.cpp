// settings_tests' main: the locale pinned, then every test.

#include <gtest/gtest.h>

#include <clocale>

int main(int argc, char** argv) {
  // The window toolkit sets the process locale from the environment; the tests fix one.
  if (std::setlocale(LC_ALL, "C.UTF-8") == nullptr) std::setlocale(LC_ALL, "C");
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
