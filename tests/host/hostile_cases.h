// Case files made to hurt qmhost: nesting deep enough to exhaust a recursive walk, keys given twice,
// sizes and counts that cost gigabytes or minutes, delays that overflow a clock. Each is refused
// before anything starts, with its place in the document. Generated here rather than committed:
// some are megabytes. Read by the case reader (case_file_test.cpp) and by the qmhost command
// (run_test.cpp).
#pragma once

#include <string>
#include <vector>

namespace qmtest {

struct Hostile {
  const char* what;
  std::string doc;
  std::string error;  // the message after "<case file>: "
};

inline std::string repeat(const std::string& text, std::size_t times) {
  std::string out;
  out.reserve(text.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += text;
  return out;
}

// `count` texts "<prefix>0", "<prefix>1", ..., separated by commas; with a value, members "<prefix>0": value, ...
inline std::string names(std::size_t count, const char* prefix, const char* value = nullptr) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) {
    out += (i ? ", \"" : "\"") + std::string(prefix) + std::to_string(i) + "\"";
    if (value) out += std::string(": ") + value;
  }
  return out;
}

inline std::vector<Hostile> hostile_cases() {
  const std::string deep_list = repeat("[", 100000) + repeat("]", 100000);
  const std::string too_deep = ": lists and objects nested more than 64 deep";
  return {
      // The 65th level opens 60 levels below inject[0].fields.x (the top-level object is the first).
      {"lists nested 100000 deep in an injection's fields",
       R"({"compounds": 1, "inject": [{"request": 1, "status": 1, "fields": {"x": )" + deep_list + "}}]}",
       "inject[0].fields.x" + repeat("[0]", 60) + too_deep},
      {"lists nested 100000 deep in a strict reply",
       R"({"compounds": 1, "strict": [{"request": 12, "reply": {"name": )" + deep_list + "}}]}",
       "strict[0].reply.name" + repeat("[0]", 60) + too_deep},
      {"objects nested 100000 deep", R"({"compounds": 1, "parameters": )" + repeat(R"({"p": )", 100000) + "1" +
                                         repeat("}", 100000) + "}",
       "parameters" + repeat(".p", 63) + too_deep},
      {"a second expect section", R"({"compounds": 1, "expect": {"log": ["converged"]}, "expect": {}})",
       R"(top level: duplicate key "expect")"},
      {"compounds given twice", R"({"compounds": 2, "phases": ["V"], "compounds": 3})",
       R"(top level: duplicate key "compounds")"},
      {"a feed property given twice", R"({"compounds": 1, "feeds": {"1": {"t": 300, "t": 350}}})",
       R"(feeds["1"]: duplicate key "t")"},
      {"a strict field given twice",
       R"({"compounds": 1, "strict": [{"request": 1, "fields": {"feed number": 1, "feed number": 2}}]})",
       R"(strict[0].fields: duplicate key "feed number")"},
      {"200000 parameters and the first again",
       R"({"compounds": 1, "parameters": {)" + names(200000, "p", "1") + R"(, "p0": 2}})",
       R"(parameters: duplicate key "p0")"},
      {"a mailbox of 2e9 bytes with strict entries",
       R"({"compounds": 1, "mailbox": 2000000000, "strict": [)" + repeat(R"({"request": 18}, )", 4) +
           R"({"request": 18}]})",
       "mailbox: expected a size in bytes of at most 268435456 (256 MiB)"},
      {"a strict reply larger than the mailbox",
       R"({"compounds": 1, "mailbox": 4096, "strict": [{"request": 12, "reply": {"name": ")" + std::string(5000, 'n') +
           R"("}}]})",
       "strict[0].reply: not a reply to request 12 (unit-operation name): the reply does not fit in the mailbox "
       "(4096 bytes)"},
      {"a delay of 1e10 s", R"({"compounds": 1, "inject": [{"request": 18, "delay": 1e10}]})",
       "inject[0].delay: expected a number of seconds from 0 to 86400 (a day)"},
      {"a negative delay", R"({"compounds": 1, "inject": [{"request": 18, "delay": -1}]})",
       "inject[0].delay: expected a number of seconds from 0 to 86400 (a day)"},
      {"a compound count of 10001", R"({"compounds": 10001})",
       "compounds: expected at most 10000 compounds, got 10001"},
      {"10001 compound names", R"({"compounds": [)" + names(10001, "c") + "]}",
       "compounds: expected at most 10000 compounds, got a list of 10001"},
      // Four values come before x's entries: the top-level object, 1, constants' object, x's list.
      {"4000001 values", R"({"compounds": 1, "constants": {"x": [)" + repeat("0, ", 4000000) + "0]}}",
       "constants.x[3999996]: more than 4000000 values (numbers, texts, lists and objects) in the case file"},
      {"a file of more than 64 MiB", R"({"compounds": 1})" + std::string((64 << 20) - 15, ' '),
       "larger than 64 MiB, the most a case file may hold"},
  };
}

}  // namespace qmtest
