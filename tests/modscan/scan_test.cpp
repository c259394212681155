// The checker's rules and its passes over made-up process lists; the real snapshots are exercised
// under Wine (tests/wine/modscan).
#include "scan.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using modscan::Answer;
using modscan::Listing;

// Folds ASCII letters only, which is all these names need; lstrcmpiW folds more.
int compare_ignoring_case(const char16_t* a, const char16_t* b) {
  // Folds a to z to upper case and leaves every other unit unchanged.
  auto fold = [](char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - u'a' + u'A') : c; };
  // Stops at the first differing unit or at a's end. If b ends first, its terminating zero differs
  // from a's unit.
  for (; *a && fold(*a) == fold(*b); ++a, ++b) {
  }
  // The sign follows strcmp: "abc" against "ABD" stops at c and D and returns 'C' - 'D' = -1.
  return int(fold(*a)) - int(fold(*b));
}

int compare_exactly(const char16_t* a, const char16_t* b) {
  // Case-sensitive, to show that is_module_search takes its matching from the comparison passed
  // in.
  return std::u16string_view(a).compare(b);
}

// Every message the scan builds ends with this tail.
const std::u16string kTail = u". Please close this application before proceeding";

// Converts each unit to char, which is enough for labelling failures with these ASCII names.
std::string narrow(std::u16string_view s) { return std::string(s.begin(), s.end()); }

struct CommandLineCase {
  std::u16string command_line;
  std::u16string target;
};

TEST(ModscanTargetName, FollowsTheCommandLineRule) {
  // The program's name runs to the first unit up to U+0020 outside quotes; quotes toggle that
  // state rather than end the name. Units up to U+0020 after the name are skipped, and the rest is
  // the target, trailing blanks and later words included.
  const CommandLineCase cases[] = {
      {u"", u""},
      {u"modscan.exe", u""},
      {u"modscan.exe   ", u""},
      {u"modscan.exe victim.dll", u"victim.dll"},
      {u"modscan.exe \"victim.dll\"", u"\"victim.dll\""},
      {u"modscan.exe victim.dll ", u"victim.dll "},
      {u"modscan.exe victim.dll holder.exe", u"victim.dll holder.exe"},
      {u"modscan.exe a\tb", u"a\tb"},
      {u"modscan.exe\t \x01\x1f\r\nvictim.dll", u"victim.dll"},
      // U+0000 is not among the characters skipped after the program's name.
      {std::u16string(u"modscan.exe \0x", 14), std::u16string(u"\0x", 2)},
      {u" victim.dll", u"victim.dll"},
      {u"\"C:\\Program Files\\Orvex\\modscan.exe\" victim.dll", u"victim.dll"},
      {u"C:\\Pro\"gram Fi\"les\\modscan.exe victim.dll", u"victim.dll"},
      // A closing quote does not end the program's name; only a blank outside quotes does.
      {u"\"C:\\Program Files\\modscan.exe\"victim.dll", u""},
      {u"\"C:\\Program Files\\modscan.exe victim.dll", u""},
      // Only characters up to U+0020 separate; a no-break space does not.
      {u"modscan.exe\u00a0victim.dll", u""},
      {u"modscan.exe \u00a0victim.dll", u"\u00a0victim.dll"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(modscan::target_name(c.command_line), c.target) << narrow(c.command_line);
}

struct FlagCase {
  std::u16string target;
  bool module_search;
};

TEST(ModscanModuleSearch, OnlyForNamesEndingInDll) {
  // A module search needs the name to end in .dll, in any case; .dll alone qualifies. A trailing
  // blank, quotes or a further extension do not.
  const FlagCase cases[] = {
      {u"victim.dll", true},  {u"VICTIM.DLL", true},   {u"v.DlL", true},
      {u".dll", true},        {u"dll", false},         {u"", false},
      {u"victim.dll ", false}, {u"\"victim.dll\"", false}, {u"victim.exe", false},
      {u"victimdll", false},  {u"victim.dll.exe", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(modscan::is_module_search(c.target, compare_ignoring_case), c.module_search)
        << narrow(c.target);
}

TEST(ModscanModuleSearch, DecidedByTheGivenComparison) {
  // Under exact comparison only the upper-case spelling matches. The suffix is therefore compared
  // as .DLL, and any case folding comes from the comparison alone.
  EXPECT_TRUE(modscan::is_module_search(u"victim.DLL", compare_exactly));
  EXPECT_FALSE(modscan::is_module_search(u"victim.dll", compare_exactly));
}

struct ReductionCase {
  std::u16string name;
  std::u16string part;
};

TEST(ModscanFileNamePart, KeepsWhatFollowsTheLastBackslash) {
  // The part is everything after the last backslash, unless that backslash is the first unit. Two
  // backslashes give an empty part, because the second one separates, while a lone leading one
  // leaves the name whole.
  const ReductionCase cases[] = {
      {u"C:\\Windows\\System32\\kernel32.dll", u"kernel32.dll"},
      {u"holder.exe", u"holder.exe"},
      {u"\\\\server\\share\\holder.exe", u"holder.exe"},
      {u"x\\y", u"y"},
      {u"dir\\", u""},
      {u"\\\\", u""},
      // The first character is never taken for a separator.
      {u"\\holder.exe", u"\\holder.exe"},
      {u"\\", u"\\"},
      {u"", u""},
      // Only backslashes separate.
      {u"C:/Apps/holder.exe", u"C:/Apps/holder.exe"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(modscan::file_name_part(c.name), c.part) << narrow(c.name);
}

// A made-up process: its executable, its id, its modules, and how listing them goes.
struct FakeProcess {
  std::u16string exe_file;
  std::uint32_t id;
  std::vector<std::u16string> modules;
  bool denied = false;      // the listing fails for good
  int transient_failures = 0;  // the listing fails transiently this many times first
};

// Serves the module lists of one process list and counts how often each was asked for.
struct FakeModules {
  explicit FakeModules(const std::vector<FakeProcess>& list) : processes(list) {}

  modscan::ListModules lister() {
    // The lambda keeps this, so the FakeModules must stay where it is while the lister is used.
    return [this](std::uint32_t id, std::vector<std::u16string>& names) {
      // Every call is counted before the lookup, so denied and failing listings are counted too.
      ++calls[id];
      for (const FakeProcess& p : processes) {
        if (p.id != id) continue;
        if (p.denied) return Listing::failed;
        // With transient_failures = 2 the first two calls fail transiently and the third lists the
        // modules.
        if (calls[id] <= p.transient_failures) return Listing::transient;
        names = p.modules;
        return Listing::listed;
      }
      // Asking for an id that is not in the list fails the test.
      ADD_FAILURE() << "modules of an unknown process " << id;
      return Listing::failed;
    };
  }

  std::vector<modscan::Process> snapshot() const {
    std::vector<modscan::Process> list;
    // Only the executable and the id go into the snapshot; modules are fetched through the lister.
    for (const FakeProcess& p : processes) list.push_back({p.exe_file, p.id});
    return list;
  }

  std::vector<FakeProcess> processes;
  std::map<std::uint32_t, int> calls;
};

struct ScanCase {
  const char* what;
  std::u16string target;
  std::vector<FakeProcess> processes;
  std::optional<std::u16string> message;
};

TEST(ModscanScan, ReportsTheFirstMatchInSnapshotOrder) {
  const std::u16string running = u" is currently running" + kTail;
  // With tries - 1 transient failures the last attempt succeeds. With tries failures every attempt
  // fails, and the scan moves on to the next process.
  const int tries = modscan::kModuleListAttempts;
  const ScanCase cases[] = {
      {"no processes", u"holder.exe", {}, std::nullopt},
      {"executable, reduced and compared ignoring case; the target's spelling is shown",
       u"holder.exe",
       {{u"C:\\Windows\\svchost.exe", 4, {}}, {u"C:\\Apps\\HOLDER.EXE", 8, {}}},
       u"holder.exe" + running},
      {"an empty target matches no executable", u"", {{u"holder.exe", 4, {}}}, std::nullopt},
      {"a target with a path never matches", u"C:\\Apps\\holder.exe",
       {{u"C:\\Apps\\holder.exe", 4, {}}}, std::nullopt},
      {"a quoted target never matches", u"\"holder.exe\"", {{u"holder.exe", 4, {}}}, std::nullopt},
      {"an executable whose only backslash comes first is not reduced", u"holder.exe",
       {{u"\\holder.exe", 4, {}}}, std::nullopt},
      {"the executable search ignores modules", u"victim.exe",
       {{u"holder.exe", 4, {u"victim.exe"}}}, std::nullopt},
      {"the module search ignores executable names", u"holder.dll",
       {{u"holder.dll", 4, {u"kernel32.dll"}}}, std::nullopt},
      {"the first holder of a module is named", u"victim.dll",
       {{u"C:\\a\\first.exe", 4, {u"kernel32.dll"}},
        {u"C:\\b\\second.exe", 8, {u"C:\\b\\VICTIM.DLL"}},
        {u"C:\\c\\third.exe", 12, {u"victim.dll"}}},
       u"victim.dll is currently loaded by second.exe" + kTail},
      {"a module whose only backslash comes first is not reduced", u"victim.dll",
       {{u"holder.exe", 4, {u"\\victim.dll"}}}, std::nullopt},
      {"processes whose modules cannot be listed are passed over", u"victim.dll",
       {{u"first.exe", 4, {u"victim.dll"}, true}, {u"second.exe", 8, {u"victim.dll"}}},
       u"victim.dll is currently loaded by second.exe" + kTail},
      {"a transient failure is tried again", u"victim.dll",
       {{u"first.exe", 4, {u"victim.dll"}, false, tries - 1}},
       u"victim.dll is currently loaded by first.exe" + kTail},
      {"a listing that keeps failing transiently is given up", u"victim.dll",
       {{u"first.exe", 4, {u"victim.dll"}, false, tries}, {u"second.exe", 8, {u"victim.dll"}}},
       u"victim.dll is currently loaded by second.exe" + kTail},
  };
  for (const auto& c : cases) {
    FakeModules fake(c.processes);
    const bool module_search = modscan::is_module_search(c.target, compare_ignoring_case);
    // The search kind comes from the target by the rule tested above, so targets not ending in
    // .dll search executables.
    EXPECT_EQ(modscan::scan(c.target, module_search, fake.snapshot(), fake.lister(),
                            compare_ignoring_case),
              c.message)
        << c.what;
  }
}

TEST(ModscanScan, ListsModulesOnlyUntilTheMatch) {
  // Transient failures are tried again, a lasting one is not, and the search stops at the match.
  FakeModules fake({{u"denied.exe", 2, {u"victim.dll"}, true},
                    {u"first.exe", 4, {u"victim.dll"}, false, 2},
                    {u"second.exe", 8, {u"victim.dll"}}});
  ASSERT_TRUE(modscan::scan(u"victim.dll", true, fake.snapshot(), fake.lister(),
                            compare_ignoring_case));
  // denied.exe is asked once, and first.exe three times: two transient failures, then the listing.
  // second.exe is never asked, because first.exe already matched.
  EXPECT_EQ(fake.calls, (std::map<std::uint32_t, int>{{2, 1}, {4, 3}}));
}

TEST(ModscanScan, ExecutableSearchListsNoModules) {
  FakeModules fake({{u"first.exe", 4, {}}, {u"second.exe", 8, {}}});
  EXPECT_FALSE(modscan::scan(u"holder.exe", false, fake.snapshot(), fake.lister(),
                             compare_ignoring_case));
  // An executable search decides from the snapshot's names alone.
  EXPECT_TRUE(fake.calls.empty());
}

// The program over a script: the process list of each pass (none: the snapshot fails) and the
// answers to the boxes, recording what the boxes said.
struct Script {
  // One entry per snapshot; nullopt makes that snapshot fail.
  std::vector<std::optional<std::vector<FakeProcess>>> passes;
  std::vector<Answer> answers;
  std::vector<std::u16string> shown;
  // Index of the next pass; each case checks at the end that it equals passes.size().
  std::size_t pass = 0;
  // Rebuilt on each pass, which also resets its call counts.
  std::optional<FakeModules> modules;

  int run(std::u16string_view command_line) {
    modscan::Platform platform{
        [this](std::vector<modscan::Process>& processes) {
          // A run that takes more snapshots than are scripted fails the test.
          if (pass == passes.size()) {
            ADD_FAILURE() << "more passes than scripted";
            return false;
          }
          const auto& list = passes[pass++];
          if (!list) return false;
          modules.emplace(*list);
          for (const modscan::Process& p : modules->snapshot()) processes.push_back(p);
          return true;
        },
        [this](std::uint32_t id, std::vector<std::u16string>& names) {
          // Fetches the listing through the FakeModules of the current pass.
          return modules->lister()(id, names);
        },
        [this](const std::u16string& message) {
          shown.push_back(message);
          // Boxes take the scripted answers in order. One more box than there are answers fails
          // the test and is answered Cancel.
          if (shown.size() > answers.size()) {
            ADD_FAILURE() << "more boxes than scripted";
            return Answer::cancel;
          }
          return answers[shown.size() - 1];
        },
        compare_ignoring_case};
    return modscan::run(command_line, platform);
  }
};

struct RunCase {
  const char* what;
  std::u16string command_line;
  std::vector<std::optional<std::vector<FakeProcess>>> passes;
  std::vector<Answer> answers;
  int exit_code;
  std::vector<std::u16string> shown;
};

TEST(ModscanRun, AsksUntilNothingMatchesOrTheUserStops) {
  const std::vector<FakeProcess> holder{{u"C:\\x\\holder.exe", 4, {u"C:\\x\\victim.dll"}}};
  const std::vector<FakeProcess> two{{u"C:\\x\\holder.exe", 4, {u"C:\\x\\victim.dll"}},
                                     {u"C:\\y\\other.exe", 8, {u"C:\\y\\victim.dll"}}};
  const std::vector<FakeProcess> other{{u"C:\\y\\other.exe", 8, {u"C:\\y\\victim.dll"}}};
  const std::vector<FakeProcess> none{{u"C:\\z\\idle.exe", 12, {u"C:\\z\\idle.exe"}}};
  const std::u16string by_holder = u"victim.dll is currently loaded by holder.exe" + kTail;
  const std::u16string by_other = u"victim.dll is currently loaded by other.exe" + kTail;
  const std::u16string running = u"holder.exe is currently running" + kTail;
  // run scans again while the answer is Retry. It goes on when nothing matches, when no target is
  // given or when the snapshot fails, and it stops on Cancel or a failed box. With two, other,
  // none and two Retries, the boxes name holder.exe, then other.exe, and the third pass finds
  // nothing.
  const RunCase cases[] = {
      {"nothing matches", u"modscan.exe victim.dll", {none}, {}, modscan::kGoOn, {}},
      {"no target name", u"modscan.exe", {holder}, {}, modscan::kGoOn, {}},
      {"the process snapshot fails", u"modscan.exe victim.dll", {std::nullopt}, {},
       modscan::kGoOn, {}},
      {"Cancel stops", u"modscan.exe victim.dll", {holder}, {Answer::cancel}, modscan::kStop,
       {by_holder}},
      {"a failed box stops", u"modscan.exe victim.dll", {holder}, {Answer::failed},
       modscan::kStop, {by_holder}},
      {"executable search", u"\"C:\\Program Files\\modscan.exe\"\tholder.exe", {holder},
       {Answer::cancel}, modscan::kStop, {running}},
      {"Retry after the holder ended goes on", u"modscan.exe victim.dll", {holder, none},
       {Answer::retry}, modscan::kGoOn, {by_holder}},
      {"Retry with the snapshot failing goes on", u"modscan.exe victim.dll",
       {holder, std::nullopt}, {Answer::retry}, modscan::kGoOn, {by_holder}},
      {"Retry without closing asks the same again", u"modscan.exe victim.dll",
       {holder, holder, holder}, {Answer::retry, Answer::retry, Answer::cancel}, modscan::kStop,
       {by_holder, by_holder, by_holder}},
      {"each holder in turn, each in a message of its own", u"modscan.exe victim.dll",
       {two, other, none}, {Answer::retry, Answer::retry}, modscan::kGoOn, {by_holder, by_other}},
  };
  for (const auto& c : cases) {
    // pass starts at 0 and modules starts empty; each case gets a script of its own.
    Script script{c.passes, c.answers, {}, 0, std::nullopt};
    EXPECT_EQ(script.run(c.command_line), c.exit_code) << c.what;
    EXPECT_EQ(script.shown, c.shown) << c.what;
    // Every scripted pass is used and no more, so run stops scanning right after the pass that
    // ends it.
    EXPECT_EQ(script.pass, c.passes.size()) << c.what;
  }
}

}  // namespace
