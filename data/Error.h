#pragma once
// The one error type of the system. Every failure the user can see is an
// Error carrying exactly the message the window shows (before the full stop
// rule of DisplayMessage is applied).
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace lenta {

enum class ErrorKind {
  FloatDivideByZero,  // "Floating point division by zero"
  FloatOverflow,      // "Floating point overflow"
  FloatInvalid,       // "Invalid floating point operation"
  IntDivideByZero,    // "Division by zero"
  Convert,            // "'%s' is not a valid integer value"
  InOut,              // "File not found", "I/O error %d", ...
  Limit,              // a limit of this program, such as the table size
};

class Error : public std::runtime_error {
 public:
  Error(ErrorKind kind, const std::string& message, int code = 0)
      : std::runtime_error(message), message_(message), kind_(kind), code_(code) {}

  // The whole message. what() ends at the first NUL byte, while a message
  // that quotes a field holds the field's bytes as they stand, NULs included.
  const std::string& Message() const { return message_; }

  ErrorKind Kind() const { return kind_; }
  // The system error code of an input/output error, 0 otherwise.
  int Code() const { return code_; }
  // The 1-based line of the recording at which a load failed, 0 when the
  // error does not belong to a line (the file could not be opened).
  int64_t Line() const { return line_; }
  void SetLine(int64_t line) { line_ = line; }

  static Error DivideByZero() { return {ErrorKind::FloatDivideByZero, "Floating point division by zero"}; }
  static Error Overflow() { return {ErrorKind::FloatOverflow, "Floating point overflow"}; }
  static Error Invalid() { return {ErrorKind::FloatInvalid, "Invalid floating point operation"}; }
  static Error IntDivideByZero() { return {ErrorKind::IntDivideByZero, "Division by zero"}; }
  // The conversion error of the strict whole-number reading; the text is
  // quoted exactly as it stands, blanks included.
  static Error NotAnInteger(std::string_view text) {
    return {ErrorKind::Convert, "'" + std::string(text) + "' is not a valid integer value"};
  }
  // Maps a POSIX errno to the platform's input/output message and code:
  // 2 "File not found", 3 "Invalid filename", 4 "Too many open files",
  // 5 "File access denied", otherwise "I/O error %d" with errno itself.
  static Error FromErrno(int err);

 private:
  std::string message_;
  ErrorKind kind_;
  int code_;
  int64_t line_ = 0;
};

// The message as shown to a user: a full stop is added when the last
// character sorts after "." (so "File not found" gets one, "...value" too,
// while a message ending in "." or ")" stays as it is).
std::string DisplayMessage(std::string_view message);

}  // namespace lenta
