#pragma once
// The message of the Error that a call throws, or a marker when it throws
// none, so that a table of cases can compare messages directly.
#include <string>

#include "data/Error.h"

namespace lenta::testing {

inline constexpr const char* kNoError = "(no error)";

template <class F>
std::string ErrorMessage(F&& f) {
  try {
    f();
  } catch (const Error& e) {
    return e.what();
  }
  return kNoError;
}

}  // namespace lenta::testing
