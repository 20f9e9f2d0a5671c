/*
 * Turns the viewer's arguments into one result for the caller to act on, and builds the help and
 * version texts without printing them.
 */
#include "app/CommandLine.h"

namespace lenta {

CommandLine ReadCommandLine(const std::vector<std::string_view>& args) {
  CommandLine line;
  bool optionsEnded = false;
  std::vector<std::string_view> files;
  for (const std::string_view arg : args) {
    // A lone "-" counts as a file, and so does a second "--", since the first has ended the
    // options.
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
      if (arg == "--help" || arg == "-h") {
        line.What = CommandLine::Action::Help;
      } else if (arg == "--version") {
        line.What = CommandLine::Action::Version;
      } else {
        return {CommandLine::Action::Refuse, {},
                "неизвестный ключ «" + std::string(arg) + "» (ключи перечисляет lenta --help)"};
      }
      // The first option decides: "a b --help" gives Help, though two files alone are refused
      // below.
      return line;
    } else {
      files.push_back(arg);
    }
  }
  if (files.size() > 1) return {CommandLine::Action::Refuse, {}, "можно открыть только одну запись (lenta --help)"};
  // An empty argument leaves File empty, the same as naming none.
  if (!files.empty()) line.File = files.front();
  return line;
}

std::string ViewerUsage() {
  return "Использование: lenta [ФАЙЛ]\n"
         "Показывает записанную поездку лентой вдоль пройденного пути. ФАЙЛ, если он\n"
         "назван, открывается, как только окно откроется, так же как кнопкой «Открыть...».\n"
         "  --help     этот текст\n"
         "  --version  версия lenta\n"
         "  --         дальше только имя файла, даже если оно начинается с «-»\n";
}

std::string ViewerVersion() { return std::string("lenta ") + LENTA_VERSION + "\n"; }

}  // namespace lenta
