/*
 * Turns an Error into the Russian text the window shows, choosing by the error's id and setting
 * its subject into the sentence. FeatureError is the outer step: it picks the input/output wording
 * or WindowMessage's and builds a new Error around the text. Faults of a review file arrive as
 * English sentences inside the subject, so they are matched against a table of patterns and their
 * varying parts carried over into the Russian pattern. Where nothing matches, the text passes
 * through as it stands. The functions keep no state between calls, so they need no set-up.
 */
#include "app/WindowMessages.h"

#include <fmt/args.h>
#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "data/SampleLimit.h"
#include "export/ReviewFile.h"

namespace lenta {

namespace {

// The review reader's faults in the window's words, "{}" where the part
// that varies goes.
struct ReviewFaultWords {
  // Matched against the whole fault text, so a pattern has to follow the review reader's wording
  // exactly, up to its holes.
  std::string_view English;
  // A format string for fmt, its holes filled in the order of the English ones. It may use fewer
  // parts than the English pattern yields, but one hole too many makes the formatting throw.
  std::string_view Russian;
};
constexpr ReviewFaultWords kReviewFaultWords[] = {
    {review_faults::kCharacterExpected, "ожидается '{}'"},
    {review_faults::kKeyExpected, "ожидается ключ \"{}\""},
    {review_faults::kTrueOrFalse, "ожидается true или false"},
    {review_faults::kTextTooLong, "текст длиннее {} байт"},
    {review_faults::kTextDoesNotEnd, "текст не закончен"},
    {review_faults::kControlCharacter, "управляющий символ внутри текста"},
    {review_faults::kNotUtf8, "байт вне кодировки UTF-8"},
    {review_faults::kWholeNumber, "ожидается целое число"},
    {review_faults::kNumber, "ожидается число"},
    {review_faults::kTrailing, "после разбора ничего не должно быть"},
    {review_faults::kHexDigits, "ожидаются четыре шестнадцатеричные цифры"},
    {review_faults::kUnknownEscape, "неизвестная экранирующая последовательность"},
    {review_faults::kLoneSurrogate, "непарный суррогат"},
    {review_faults::kUnknownVersion, "версия {} неизвестна (программа читает версию {})"},
    {review_faults::kSha256, "в SHA-256 нужно 64 шестнадцатеричные цифры в нижнем регистре"},
    {review_faults::kLimitsName, "у файла ограничений нужно имя, или null"},
    {review_faults::kRemarksOrder, "замечания не в порядке их мест"},
    {review_faults::kUnknownKind, "неизвестный вид события"},
    {review_faults::kVerdict, "оценка — \"confirmed\", \"dismissed\" или null"},
    {review_faults::kSamplesOrder, "отсчёты события не по порядку"},
    {review_faults::kEventsOrder, "события не по порядку, или одно дано дважды"},
};

// The parts of `text` that stand where `pattern` has "{}", when the rest
// of it is the pattern's; the shortest part each time.
std::optional<std::vector<std::string>> PartsOf(std::string_view pattern, std::string_view text) {
  constexpr std::string_view kPart = "{}";
  std::vector<std::string> parts;
  size_t hole = pattern.find(kPart);
  // Without a hole, find gives npos and substr(0, npos) is the whole pattern, so this test serves
  // both kinds of pattern.
  if (!text.starts_with(pattern.substr(0, hole))) return std::nullopt;
  if (hole == std::string_view::npos) {
    // The prefix test alone would also accept a text that goes on after the pattern's end.
    if (text != pattern) return std::nullopt;
    return parts;
  }
  text.remove_prefix(hole);
  pattern.remove_prefix(hole + kPart.size());
  // At the top of each pass the text begins at the part to be cut and the pattern just after that
  // part's "{}". For "a {} b {}" and "a 7 b 9", the first pass finds " b " at 1 and cuts "7",
  // leaving "9" and an empty pattern; the second takes "9" and returns.
  while (true) {
    hole = pattern.find(kPart);
    const std::string_view literal = pattern.substr(0, hole);
    if (hole == std::string_view::npos) {
      // The closing literal is sought at the text's very end, not at its first occurrence, so the
      // last part may contain it: the pattern '{}' on the text ''' yields a single quote.
      if (!text.ends_with(literal) || text.size() < literal.size()) return std::nullopt;
      parts.emplace_back(text.substr(0, text.size() - literal.size()));
      return parts;
    }
    // Two holes with nothing between them give the first an empty part and leave the text to the
    // second.
    const size_t at = literal.empty() ? 0 : text.find(literal);
    if (at == std::string_view::npos) return std::nullopt;
    parts.emplace_back(text.substr(0, at));
    text.remove_prefix(at + literal.size());
    pattern.remove_prefix(hole + kPart.size());
  }
}

// The first pattern that fits wins, so a broad pattern placed early in the table would hide a
// narrower one below it. A fault that fits none is shown in the reader's own words.
std::string ReviewFaultInRussian(const std::string& fault) {
  for (const ReviewFaultWords& words : kReviewFaultWords) {
    const std::optional<std::vector<std::string>> parts = PartsOf(words.English, fault);
    if (!parts) continue;
    // The parts go in as strings, so numbers keep the digits they had in the English text, and a
    // numeric format specifier in a Russian pattern would fail.
    fmt::dynamic_format_arg_store<fmt::format_context> args;
    for (const std::string& part : *parts) args.push_back(part);
    return fmt::vformat(words.Russian, args);
  }
  return fault;
}

// The platform's input/output messages, by the code Error::FromErrno gives.
std::string InOutMessage(const Error& error) {
  switch (error.Code()) {
    case 2:
      return "Файл не найден";
    case 3:
      return "Недопустимое имя файла";
    case 4:
      return "Слишком много открытых файлов";
    case 5:
      return "Нет доступа к файлу";
    default:
      return "Ошибка ввода-вывода " + std::to_string(error.Code());
  }
}

// A place as the calibration file names it, its metres as "м".
std::string RussianUnits(std::string place) {
  constexpr std::string_view kMetres = " m";
  // Only the ending changes, "1200 m" becoming "1200 м"; a place without it is returned as given.
  // The Cyrillic letter takes two bytes in UTF-8, so the string grows by one.
  if (place.ends_with(kMetres)) place.replace(place.size() - kMetres.size(), kMetres.size(), " м");
  return place;
}

}  // namespace

std::string WindowMessage(const Error& error) {
  const std::string& subject = error.Subject();
  switch (error.Id()) {
    case MessageId::None:
      return error.Message();
    case MessageId::LineTooLong:
      return "Строка длиннее " + subject + " байт";
    case MessageId::TooManySamples:
      return "В записи больше " + subject + " отсчётов";
    case MessageId::TooManySamplesForMemory: {
      // The samples, then the memory with a decimal point, on two lines.
      const std::size_t lineEnd = subject.find('\n');
      // With no line break the memory stays empty, and substr(0, npos) below takes the whole
      // subject as the sample count.
      std::string memory = lineEnd == std::string::npos ? std::string() : subject.substr(lineEnd + 1);
      std::replace(memory.begin(), memory.end(), '.', ',');
      // The three letters of the unit are replaced and the space before them stays: "3.5 GiB" is
      // "3,5 GiB" by now and ends as "3,5 ГиБ".
      if (memory.ends_with(" GiB")) memory.replace(memory.size() - 3, 3, "ГиБ");
      return "В записи больше " + subject.substr(0, lineEnd) + " отсчётов: по " +
             std::to_string(kRunBytesPerSample) + " байта на отсчёт им нужно больше " + memory +
             " памяти этого компьютера";
    }
    case MessageId::FileTooLarge:
      return "Файл больше " + subject + " байт";
    case MessageId::InputNotRegular:
      return "Это не обычный файл";
    case MessageId::OutputLinkLoop:
      return "Путь для сохранения — петля символических ссылок";
    case MessageId::OutputReplacesInput:
      // The one file the window protects so is the open recording.
      return "Сохранение заменило бы открытую запись";
    case MessageId::OutputIsDirectory:
      return "Для сохранения выбрана папка";
    case MessageId::OutputIsBlockDevice:
      return "Для сохранения выбрано блочное устройство";
    case MessageId::OutputIsSocket:
      return "Для сохранения выбран сокет";
    case MessageId::OutputNotRegular:
      return "Для сохранения выбран не обычный файл";
    case MessageId::PngFailure:
      return "Не удалось записать PNG (" + subject + ")";
    case MessageId::DocumentFailure:
      return "Не удалось записать документ (" + subject + ")";
    case MessageId::PageTooSmall:
      return "Страница мала для диаграммы при " + subject + " мм/км";
    case MessageId::RunTooLongToPrint:
      return "Запись слишком длинна для печати при " + subject + " мм/км";
    case MessageId::StretchOutsideRun:
      return "Выбранный участок лежит вне записи";
    case MessageId::StretchEmpty:
      return "Выбранный участок пуст: оба его конца у км " + subject;
    case MessageId::LimitsHeaderMissing:
      return "Нет заголовка from_km,to_km,limit_kmh";
    case MessageId::LimitsHeaderWrong:
      return "Заголовок должен быть from_km,to_km,limit_kmh или from_km,to_km,limit_kmh,colour, "
             "или то же через ';'";
    case MessageId::LimitsThreeFields:
      return "В строке нужны три поля: from_km,to_km,limit_kmh";
    case MessageId::LimitsFourFields:
      return "В строке нужны from_km,to_km,limit_kmh и цвет или пустое поле";
    case MessageId::LimitsNotAKilometre:
      return subject + " — не километр";
    case MessageId::LimitsNotASpeedLimit:
      return subject + " — не ограничение скорости";
    case MessageId::LimitsNotAColour:
      return subject + " — не цвет (white, red, yellow, green или пустое поле для любого)";
    case MessageId::LimitsNegative:
      return "Ограничение скорости не может быть отрицательным";
    case MessageId::CalibrationEmpty:
      return "В привязке нет ни одной точки";
    case MessageId::CalibrationPointTwice:
      // The brackets are needed because ?: binds more loosely than +. Subject "3" begins the
      // sentence with "Точка 3 привязки", an empty one with "Эта точка привязки".
      return (subject.empty() ? "Эта точка" : "Точка " + subject) + " привязки стоит на том же пройденном пути, что и другая";
    case MessageId::CalibrationOutOfOrder:
      return (subject.empty() ? "Эта точка" : "Точка " + subject) + " привязки нарушает порядок: километры должны расти или убывать вместе с пройденным путём";
    case MessageId::ReviewMalformed:
      // The line is the report's, beside the file's name.
      return "Файл разбора повреждён: " + ReviewFaultInRussian(subject);
    case MessageId::ReviewOfAnotherRecording: {
      // The subject holds two names parted by a line break: the review's recording, then the open
      // one. Without a break the whole subject is the first and the second is left blank.
      const size_t split = subject.find('\n');
      return "Разбор относится к записи " + subject.substr(0, split) + ", а не к открытой записи " +
             (split == std::string::npos ? std::string() : subject.substr(split + 1));
    }
    case MessageId::CalibrationHeaderMissing:
      return "Нет заголовка sample,km, time,km или distance_m,km";
    case MessageId::CalibrationHeaderWrong:
      return "Заголовок должен быть sample,km, time,km или distance_m,km, или то же через ';'";
    case MessageId::CalibrationTwoFields:
      return "В строке нужны два поля: место и его километр";
    case MessageId::CalibrationNotAPlace:
      return subject + " — не место записи";
    case MessageId::CalibrationNotAKilometre:
      return subject + " — не километр";
    case MessageId::CalibrationOutsideRun:
      return "Место привязки " + RussianUnits(subject) + " лежит вне записи";
    case MessageId::RemarkOutsideRun:
      return "Замечание у " + subject + " м пройденного пути лежит вне записи";
    case MessageId::RunsNothingInCommon:
      return "У основной и сравниваемой поездки нет общего километра (км " + subject + ")";
  }
  // Reached by an id that has no case above. As the switch has no default, a compiler that warns
  // of unhandled enumerators can point out a newly added id.
  return error.Message();
}

Error FeatureError(const Error& error) {
  // All three conditions matter: an error with an id has a more exact sentence in WindowMessage,
  // and a zero code would read as "Ошибка ввода-вывода 0".
  const bool platformInOut = error.Kind() == ErrorKind::InOut && error.Id() == MessageId::None && error.Code() != 0;
  Error shown(error.Kind(), platformInOut ? InOutMessage(error) : WindowMessage(error), error.Code());
  // The line is not among the constructor's arguments, so it is carried over here. Id and subject
  // are not handed on; a caller that needs them must read the error it passed in.
  shown.SetLine(error.Line());
  return shown;
}

}  // namespace lenta
