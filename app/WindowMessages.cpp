#include "app/WindowMessages.h"

#include <algorithm>

#include "data/SampleLimit.h"

namespace lenta {

namespace {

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
      std::string memory = lineEnd == std::string::npos ? std::string() : subject.substr(lineEnd + 1);
      std::replace(memory.begin(), memory.end(), '.', ',');
      if (memory.ends_with(" GiB")) memory.replace(memory.size() - 3, 3, "ГиБ");
      return "В записи больше " + subject.substr(0, lineEnd) + " отсчётов: по " +
             std::to_string(kRunBytesPerSample) + " байта на отсчёт им нужно больше " + memory +
             " памяти этого компьютера";
    }
    case MessageId::FileTooLarge:
      return "Файл больше " + subject + " байт";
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
      return (subject.empty() ? "Эта точка" : "Точка " + subject) + " привязки стоит на том же пройденном пути, что и другая";
    case MessageId::CalibrationOutOfOrder:
      return (subject.empty() ? "Эта точка" : "Точка " + subject) + " привязки нарушает порядок: километры должны расти или убывать вместе с пройденным путём";
    case MessageId::ReviewMalformed:
      return "Файл разбора повреждён (строка " + std::to_string(error.Line()) + ": " + subject + ")";
    case MessageId::ReviewOfAnotherRecording: {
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
      return "Место привязки " + subject + " лежит вне записи";
    case MessageId::RunsNothingInCommon:
      return "У основной и сравниваемой поездки нет общего километра (км " + subject + ")";
  }
  return error.Message();
}

Error FeatureError(const Error& error) {
  const bool platformInOut = error.Kind() == ErrorKind::InOut && error.Id() == MessageId::None && error.Code() != 0;
  Error shown(error.Kind(), platformInOut ? InOutMessage(error) : WindowMessage(error), error.Code());
  shown.SetLine(error.Line());
  return shown;
}

}  // namespace lenta
