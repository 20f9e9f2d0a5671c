#pragma once
// The C library's locale switched, for the life of the object, to one that
// writes a decimal comma, as a Russian desktop sets it; the former locale
// comes back at the end. ru_RU.UTF-8 is taken from the system or else from
// the copy the build makes in its own tree (no root needed for that), so a
// test can skip only where neither has it.
#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>

namespace lenta::testing {

class CommaLocale {
 public:
  CommaLocale() : saved_(std::setlocale(LC_ALL, nullptr)) {
    if (const char* path = std::getenv("LOCPATH")) savedPath_ = path;
    if (!Use()) {
#ifdef LENTA_BINARY_DIR
      ::setenv("LOCPATH", LENTA_BINARY_DIR "/locale", 1);
      Use();
#endif
    }
  }
  ~CommaLocale() {
    std::setlocale(LC_ALL, saved_.c_str());
    if (savedPath_) {
      ::setenv("LOCPATH", savedPath_->c_str(), 1);
    } else {
      ::unsetenv("LOCPATH");
    }
  }
  CommaLocale(const CommaLocale&) = delete;
  CommaLocale& operator=(const CommaLocale&) = delete;

  // Whether the locale in force writes a decimal comma.
  bool Active() const { return std::localeconv()->decimal_point == std::string(","); }

 private:
  bool Use() { return std::setlocale(LC_ALL, "ru_RU.UTF-8") != nullptr && Active(); }

  std::string saved_;
  std::optional<std::string> savedPath_;
};

}  // namespace lenta::testing
