// The window's words for the errors it shows: the program's own messages
// and those of the window's own features in Russian, the system's own as
// they stand.
#include "app/WindowMessages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>
#include <utility>

#include "analysis/CalibrationFile.h"
#include "analysis/Limits.h"
#include "data/Loader.h"
#include "data/LineReader.h"
#include "data/SampleLimit.h"
#include "data/SampleTable.h"
#include "export/ReviewFile.h"

namespace lenta {
namespace {

Error LimitsError(const std::string& text) {
  try {
    ParseLimits(text);
  } catch (const Error& e) {
    return e;
  }
  ADD_FAILURE() << text << " read";
  return Error::Invalid();
}

TEST(WindowMessage, GivesTheLimitsTablesMessagesInRussian) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "Нет заголовка from_km,to_km,limit_kmh"},
      {"from,to\n",
       "Заголовок должен быть from_km,to_km,limit_kmh или from_km,to_km,limit_kmh,colour, или то же через ';'"},
      {"from_km,to_km,limit_kmh\n0,1\n", "В строке нужны три поля: from_km,to_km,limit_kmh"},
      {"from_km,to_km,limit_kmh,colour\n0,1\n", "В строке нужны from_km,to_km,limit_kmh и цвет или пустое поле"},
      {"from_km,to_km,limit_kmh\n0,x,2\n", "'x' — не километр"},
      {"from_km,to_km,limit_kmh\n0,1,fast\n", "'fast' — не ограничение скорости"},
      {"from_km,to_km,limit_kmh,colour\n0,1,2,blue\n",
       "'blue' — не цвет (white, red, yellow, green или пустое поле для любого)"},
      {"from_km,to_km,limit_kmh\n0,1,-2\n", "Ограничение скорости не может быть отрицательным"},
  };
  for (const auto& [text, message] : cases) {
    const Error error = LimitsError(text);
    EXPECT_EQ(WindowMessage(error), message) << error.Message();
    // The command line keeps its English.
    EXPECT_NE(error.Message(), message);
  }
}

TEST(WindowMessage, GivesTheProgramsOwnLimitsInRussian) {
  std::string line(LineReader::kMaxLineLength + 1, '1');
  LineReader reader(line);
  std::string_view read;
  try {
    reader.Next(read);
    ADD_FAILURE() << "the line was read";
  } catch (const Error& e) {
    EXPECT_EQ(WindowMessage(e), "Строка длиннее 1048576 байт");
  }
  const std::uint64_t memory = std::uint64_t{23} << 30;
  EXPECT_EQ(WindowMessage(TooManySamples(MaxSamplesFor(memory), memory)),
            "В записи больше 1122548270 отсчётов: по 22 байта на отсчёт им нужно больше 23,0 ГиБ памяти этого "
            "компьютера");
  EXPECT_EQ(WindowMessage(TooManySamples(3, memory)), "В записи больше 3 отсчётов");
}

// A calibration's place beyond the run, named in the window's units.
TEST(WindowMessage, NamesACalibrationsPlaceOutsideTheRunInRussianUnits) {
  const lenta::Run run = LoadRecordingBytes("0#10#0#0#0#0#0\n10#10#0#1#0#0#0\n10#10#0#2#0#0#0\n10#10#0#3#0#0#0\n");
  const std::pair<const char*, const char*> cases[] = {
      {"distance_m,km\n202000,40\n", "Место привязки 202000 м лежит вне записи"},
      {"distance_m,km\n900000,40\n", "Место привязки 900000 м лежит вне записи"},
      {"distance_m,km\n1e21,40\n", "Место привязки 1000000000000000000000 м лежит вне записи"},
      {"sample,km\n9,40\n", "Место привязки 9 лежит вне записи"},
      {"time,km\n11:00:00,40\n", "Место привязки 11:00:00 лежит вне записи"},
  };
  for (const auto& [text, message] : cases) {
    try {
      ResolvePlaces(ParseCalibration(text), run);
      ADD_FAILURE() << text << " resolved";
    } catch (const Error& e) {
      EXPECT_EQ(WindowMessage(e), message) << text;
    }
  }
}

// Every fault of the review reader in Russian, its varying parts kept, and
// no line in the message: the report names it beside the file.
TEST(WindowMessage, GivesTheReviewReadersFaultsInRussian) {
  for (const std::string_view fault : review_faults::kAll) {
    std::string subject(fault);
    for (size_t at; (at = subject.find("{}")) != std::string::npos;) subject.replace(at, 2, "7");
    Error error(ErrorKind::Convert, subject);
    error.SetLine(3);
    error.SetId(MessageId::ReviewMalformed, subject);
    const std::string shown = WindowMessage(error);
    EXPECT_TRUE(shown.starts_with("Файл разбора повреждён: ")) << shown;
    EXPECT_EQ(shown.find(subject), std::string::npos) << shown;
    EXPECT_EQ(shown.find('3'), std::string::npos) << shown;
    // The varying parts stay, in their order.
    EXPECT_EQ(std::count(shown.begin(), shown.end(), '7'), std::count(subject.begin(), subject.end(), '7')) << shown;
  }
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"{\n  \"version\": 1,\n  \"recordings\"", "Файл разбора повреждён: ожидается ключ \"recording\""},
      {"{\"version\": 9", "Файл разбора повреждён: версия 9 неизвестна (программа читает версию 1)"},
      {"[", "Файл разбора повреждён: ожидается '{'"},
  };
  for (const auto& [json, message] : cases) {
    try {
      ReviewFromJson(json);
      ADD_FAILURE() << json << " read";
    } catch (const Error& e) {
      EXPECT_EQ(WindowMessage(e), message) << e.Message();
    }
  }
}

// In the window's own features the platform's messages are the window's
// too; elsewhere, as in the recording's load, they stay the system's own.
TEST(FeatureError, GivesThePlatformsMessagesInRussianKeepingKindCodeAndLine) {
  const std::pair<int, const char*> cases[] = {
      {ENOENT, "Файл не найден"},
      {ENAMETOOLONG, "Недопустимое имя файла"},
      {EMFILE, "Слишком много открытых файлов"},
      {EACCES, "Нет доступа к файлу"},
      {ENOSPC, "Ошибка ввода-вывода 28"},
  };
  for (const auto& [err, message] : cases) {
    Error error = Error::FromErrno(err);
    error.SetLine(4);
    EXPECT_EQ(WindowMessage(error), error.Message());
    const Error shown = FeatureError(error);
    EXPECT_EQ(shown.Message(), message);
    EXPECT_EQ(shown.Kind(), ErrorKind::InOut);
    EXPECT_EQ(shown.Code(), error.Code());
    EXPECT_EQ(shown.Line(), 4);
  }
  // The chart's arithmetic is the system's wherever it fails.
  EXPECT_EQ(FeatureError(Error::DivideByZero()).Message(), "Floating point division by zero");
  EXPECT_EQ(FeatureError(LimitsError("")).Message(), "Нет заголовка from_km,to_km,limit_kmh");
}

}  // namespace
}  // namespace lenta
