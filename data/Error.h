#pragma once
// The one error type of the system. Every failure the user can see is an
// Error carrying exactly the message the window shows (before the full stop
// rule of DisplayMessage is applied).
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace lenta {

// The longest text of the input that a message quotes whole.
inline constexpr std::size_t kQuotedTextBytes = 64;

enum class ErrorKind {
  FloatDivideByZero,  // "Floating point division by zero"
  FloatOverflow,      // "Floating point overflow"
  FloatInvalid,       // "Invalid floating point operation"
  IntDivideByZero,    // "Division by zero"
  Convert,            // "'%s' is not a valid integer value"
  InOut,              // "File not found", "I/O error %d", ...
  Limit,              // a limit of this program, such as the table size
};

// Which of the program's own messages an error carries: those that it adds
// to the system's, for its limits, its outputs, the print and the limits
// table. The window shows them in its own words (app/WindowMessages.h), the
// command line as the message says. None for the system's own messages,
// those of the platform and of the readings, which every front end shows as
// they stand.
enum class MessageId {
  None,
  LineTooLong,           // subject: the most bytes a line may have
  TooManySamples,        // subject: the most samples a run may have
  // subject: the most samples the machine's memory holds, and on a second
  // line that memory as MemoryText writes it
  TooManySamplesForMemory,
  FileTooLarge,          // subject: the most bytes the file may have
  InputNotRegular,       // a file read only when it is a regular file is not one
  OutputLinkLoop,
  OutputReplacesInput,   // subject: how the file read is named ("the recording")
  OutputIsDirectory,
  OutputIsBlockDevice,
  OutputIsSocket,
  OutputNotRegular,
  PngFailure,            // subject: libpng's words, or the size refused
  DocumentFailure,       // subject: cairo's words
  PageTooSmall,          // subject: the millimetres per kilometre
  RunTooLongToPrint,     // subject: the millimetres per kilometre
  StretchOutsideRun,
  StretchEmpty,          // subject: the kilometre of its two ends
  LimitsHeaderMissing,
  LimitsHeaderWrong,
  LimitsThreeFields,
  LimitsFourFields,
  LimitsNotAKilometre,   // subject: the field, quoted
  LimitsNotASpeedLimit,  // subject: the field, quoted
  LimitsNotAColour,      // subject: the field, quoted
  LimitsNegative,
  CalibrationEmpty,
  CalibrationPointTwice,  // subject: the point's number, empty for a point of a file (its line)
  CalibrationOutOfOrder,  // subject: as for CalibrationPointTwice
  ReviewMalformed,          // subject: what is wrong, in English; the line is set
  // subject: the recording the review is of and the one it was offered for,
  // each as "NAME (SHA-256 HEX)", on two lines
  ReviewOfAnotherRecording,
  CalibrationHeaderMissing,
  CalibrationHeaderWrong,
  CalibrationTwoFields,
  CalibrationNotAPlace,      // subject: the field, quoted
  CalibrationNotAKilometre,  // subject: the field, quoted
  CalibrationOutsideRun,     // subject: the place as the file writes it
  RemarkOutsideRun,       // subject: the remark's place in metres, as the review writes it
  RunsNothingInCommon,    // subject: the kilometres each run covers, "100.000–120.000, 130.000–140.000"
};

class Error : public std::runtime_error {
 public:
  Error(ErrorKind kind, const std::string& message, int code = 0)
      : std::runtime_error(message), message_(message), kind_(kind), code_(code) {}

  // The whole message. what() ends at the first NUL byte, while a message
  // that quotes a field holds the quoted bytes as they stand, NULs and other
  // control bytes included; VisibleText makes it fit to be shown.
  const std::string& Message() const { return message_; }

  ErrorKind Kind() const { return kind_; }
  // The system error code of an input/output error, 0 otherwise.
  int Code() const { return code_; }
  // The 1-based line of the recording at which a load failed, 0 when the
  // error does not belong to a line (the file could not be opened).
  int64_t Line() const { return line_; }
  void SetLine(int64_t line) { line_ = line; }
  // Which of the program's own messages this is, and the one part of it
  // that varies, as the message writes it.
  MessageId Id() const { return id_; }
  const std::string& Subject() const { return subject_; }
  void SetId(MessageId id, std::string subject = {}) {
    id_ = id;
    subject_ = std::move(subject);
  }

  static Error DivideByZero() { return {ErrorKind::FloatDivideByZero, "Floating point division by zero"}; }
  static Error Overflow() { return {ErrorKind::FloatOverflow, "Floating point overflow"}; }
  static Error Invalid() { return {ErrorKind::FloatInvalid, "Invalid floating point operation"}; }
  static Error IntDivideByZero() { return {ErrorKind::IntDivideByZero, "Division by zero"}; }
  // The conversion error of the strict whole-number reading. A text of up
  // to kQuotedTextBytes bytes is quoted exactly as it stands, blanks
  // included; a longer one by its first kQuotedTextBytes bytes and "...".
  static Error NotAnInteger(std::string_view text);
  // Maps a POSIX errno to the platform's input/output message and code:
  // 2 "File not found", 3 "Invalid filename", 4 "Too many open files",
  // 5 "File access denied", otherwise "I/O error %d" with errno itself.
  static Error FromErrno(int err);

 private:
  std::string message_;
  ErrorKind kind_;
  int code_;
  int64_t line_ = 0;
  MessageId id_ = MessageId::None;
  std::string subject_;
};

// The message as shown to a user: a full stop is added when the last
// character sorts after "." (so "File not found" gets one, "...value" too,
// while a message ending in "." or ")" stays as it is).
std::string DisplayMessage(std::string_view message);

// The text as a terminal or a message box may show it, with no control
// byte left in it. A control byte becomes a backslash, an "x" and two
// upper-case hexadecimal digits ("\x1B" for an escape): every byte below
// 0x20, 0x7F, and every byte from 0x80 to 0x9F (the 8-bit controls) that is
// not part of a UTF-8 character from U+00A0 up. So the UTF-8 form of an
// 8-bit control, 0xC2 0x80 to 0xC2 0x9F, loses its second byte too. Every
// other byte stays as it is: UTF-8 text, as in file names, and the letters
// of an 8-bit code page, as in recordings. A backslash is not escaped: the
// text is for reading, and a message that quotes a normal field stays as
// it is.
std::string VisibleText(std::string_view text);

}  // namespace lenta
