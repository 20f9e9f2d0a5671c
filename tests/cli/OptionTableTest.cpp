#include "cli/OptionTable.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "analysis/Reading.h"
#include "cli/Options.h"

namespace lenta::cli {
namespace {

constexpr const char* kCommandNames[] = {"export", "info",  "events", "summary", "render",
                                         "measure", "print", "report", "compare"};

// The manual page's text, with its escaped hyphens as hyphens.
std::string ManualPage() {
  std::ifstream in(LENTA_SOURCE_DIR "/packaging/man/lenta-cli.1");
  std::ostringstream text;
  text << in.rdbuf();
  return std::regex_replace(text.str(), std::regex(R"(\\-)"), "-");
}

std::set<std::string> OptionsNamedIn(const std::string& text) {
  std::set<std::string> names;
  const std::regex option(R"((^|[^a-z-])(--[a-z][a-z-]*))");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), option); it != std::sregex_iterator(); ++it) {
    names.insert((*it)[2].str());
  }
  return names;
}

// The text of each command's section of COMMANDS, its .TP entries apart.
struct Section {
  std::string Text;
  std::set<std::string> Entries;  // the options its .TP entries describe
};

std::map<std::string, Section> SectionsOf(const std::string& page) {
  std::map<std::string, Section> sections;
  std::istringstream lines(page);
  std::string line, current;
  bool entry = false;
  while (std::getline(lines, line)) {
    if (line.rfind(".SH", 0) == 0) current.clear();
    if (line.rfind(".SS ", 0) == 0) current = line.substr(4);
    if (current.empty()) continue;
    Section& section = sections[current];
    section.Text += line + "\n";
    if (entry) {
      for (const std::string& name : OptionsNamedIn(line)) section.Entries.insert(name);
    }
    entry = line == ".TP";
  }
  return sections;
}

// The manual describes each command's options, no more and no fewer than
// the command takes: an option added to the table and not to the manual,
// or one the manual describes and the command refuses, fails here.
TEST(OptionTableTest, TheManualPageDescribesTheOptionsEachCommandTakes) {
  const std::string page = ManualPage();
  ASSERT_FALSE(page.empty());
  const std::map<std::string, Section> sections = SectionsOf(page);
  const std::set<std::string> described = OptionsNamedIn(page.substr(0, page.find(".SH COMMANDS")));
  for (const char* command : kCommandNames) {
    SCOPED_TRACE(command);
    ASSERT_TRUE(sections.count(command));
    const Section& section = sections.at(command);
    std::set<std::string> accepted;
    for (const std::string_view name : OptionsOfCommand(command)) accepted.emplace(name);
    for (const std::string& name : section.Entries) {
      EXPECT_TRUE(accepted.count(name)) << name << " is described but not taken";
    }
    std::set<std::string> named = OptionsNamedIn(section.Text);
    // summary takes the options of events, as its section says.
    if (section.Text.find("with the options of\n.B events") != std::string::npos) {
      const std::set<std::string> ofEvents = OptionsNamedIn(sections.at("events").Text);
      named.insert(ofEvents.begin(), ofEvents.end());
    }
    for (const std::string& name : accepted) {
      EXPECT_TRUE(named.count(name) || described.count(name)) << name << " is taken but not described";
    }
  }
}

TEST(OptionTableTest, EveryOptionIsTakenByACommandAndNamedOnce) {
  std::set<std::string_view> taken, names;
  for (const char* command : kCommandNames) {
    for (const std::string_view name : OptionsOfCommand(command)) {
      ASSERT_NE(OptionNamed(name), nullptr) << command << " " << name;
      taken.insert(name);
    }
  }
  for (const OptionEntry& entry : OptionTable()) {
    EXPECT_TRUE(names.insert(entry.Spec.Name).second) << entry.Spec.Name;
    EXPECT_TRUE(taken.count(entry.Spec.Name)) << entry.Spec.Name;
    EXPECT_EQ(entry.Value.empty(), !entry.Spec.TakesValue) << entry.Spec.Name;
  }
}

// The usage says the defaults the reading of a run starts from.
TEST(OptionTableTest, TheUsageSaysTheReadingsDefaults) {
  const std::string usage = UsageText("events");
  const EventThresholds defaults = Reading{}.Thresholds;
  EXPECT_NE(usage.find("shortest stop, seconds (default " + std::to_string(defaults.StopMinSeconds) + ")"),
            std::string::npos);
  EXPECT_NE(usage.find("      --gap-min S       longest step between two samples that is no gap,\n"
                       "                        seconds (default " +
                       std::to_string(defaults.GapMinSeconds) + ")\n"),
            std::string::npos);
}

struct CheckCase {
  const char* Option;
  const char* Value;
  const char* Refusal;  // empty: the value stands
};

// Each kind of check at its edges, in the words the command line has
// always used.
TEST(OptionTableTest, EachCheckRefusesWhatItsOptionCannotTake) {
  const CheckCase cases[] = {
      {"--jobs", "1", ""},
      {"--jobs", "256", ""},
      {"--jobs", "0", "--jobs needs a number from 1 to 256"},
      {"--jobs", "257", "--jobs needs a number from 1 to 256"},
      {"--jobs", "four", "--jobs needs a whole number, not 'four'"},
      {"--scale", "-3", ""},
      {"--scale", "2.5", "--scale needs a whole number, not '2.5'"},
      {"--scale", "2147483648", "--scale needs a whole number, not '2147483648'"},
      {"--start-km", "1e999", ""},
      {"--start-km", "12,5", "--start-km needs a number, not '12,5'"},
      {"--margin", "+.5", ""},
      {"--margin", "1e999", "--margin needs a number, not '1e999'"},
      {"--size", "985x601", ""},
      {"--size", "0x601", "--size needs WIDTHxHEIGHT, not '0x601'"},
      {"--size", "985x", "--size needs WIDTHxHEIGHT, not '985x'"},
      {"--limits", "", "--limits needs a file name"},
      {"--limits", "-", ""},
      {"--paper", "", ""},
  };
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(std::string(c.Option) + " " + c.Value);
    const OptionEntry* entry = OptionNamed(c.Option);
    ASSERT_NE(entry, nullptr);
    if (*c.Refusal == 0) {
      EXPECT_NO_THROW(CheckValue(*entry, c.Value));
      continue;
    }
    try {
      CheckValue(*entry, c.Value);
      ADD_FAILURE() << "taken";
    } catch (const UsageError& e) {
      EXPECT_STREQ(e.what(), c.Refusal);
    }
  }
}

// A value each check refuses, and the start of its refusal after the
// option's name.
std::pair<std::string, std::string> RefusedValueOf(ValueCheck check) {
  switch (check) {
    case ValueCheck::FileName:
      return {"", " needs a file name"};
    case ValueCheck::Number:
    case ValueCheck::FiniteReal:
      return {"x", " needs a number, not 'x'"};
    case ValueCheck::WholeNumber:
      return {"1.5", " needs a whole number, not '1.5'"};
    case ValueCheck::JobCount:
      return {"0", " needs a number from 1 to 256"};
    case ValueCheck::Size:
      return {"5", " needs WIDTHxHEIGHT, not '5'"};
    case ValueCheck::None:
      break;
  }
  return {};
}

// Every command refuses a bad value of each option it takes as the
// option's entry says, before it reads anything else of its command line.
TEST(OptionTableTest, EveryCommandChecksTheValuesOfItsOptionsByTheTable) {
  const std::map<std::string, std::string> needsOutput = {
      {"render", "OUT.png"}, {"print", "OUT.pdf"}, {"report", "REPORT.pdf"}};
  for (const char* command : kCommandNames) {
    for (const std::string_view name : OptionsOfCommand(command)) {
      const OptionEntry& entry = *OptionNamed(name);
      if (entry.Check == ValueCheck::None) continue;
      const auto [value, refusal] = RefusedValueOf(entry.Check);
      std::string expected = std::string(name) + refusal;
      if (name == "--output" && needsOutput.count(command)) {
        expected = std::string(command) + " needs -o " + needsOutput.at(command);
      }
      SCOPED_TRACE(std::string(command) + " " + std::string(name));
      try {
        ParseCommandOptions(command, {"run.txt", name, value});
        ADD_FAILURE() << "taken";
      } catch (const UsageError& e) {
        EXPECT_EQ(e.what(), expected);
      }
      EXPECT_NO_THROW(ParseCommandOptions(command, {"--help", name, value}));
    }
  }
}

}  // namespace
}  // namespace lenta::cli
