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

}  // namespace
}  // namespace lenta::cli
