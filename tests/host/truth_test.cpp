// What qmhost tells of a run through real Scilab and the real gateway: a script whose compound
// count is not the case's, requests answered with an error, a broken unit operation, warnings, and
// the case's expectations deciding the exit status.
#include "run_fixture.h"

#include <regex>

namespace {

using namespace qmtest;

// True when part occurs anywhere in text. The checks below look for whole lines, line endings
// included, inside the run's output.
bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The mixer example with two compounds.
const char kTwoCompoundMixer[] = R"({
  "unit": {"name": "Mixer M-101", "feeds": 2, "products": 1},
  "compounds": ["methane", "ethane"],
  "feeds": {
    "1": {"totalFlow": 12.0, "fraction": [0.85, 0.15], "temperature": 300.0, "pressure": 2.0e6, "enthalpy": -7.45e4},
    "2": {"totalFlow": 4.0, "fraction": [0.3, 0.7], "temperature": 320.0, "pressure": 1.8e6, "enthalpy": -1.02e5}
  },
  "units": {"totalFlow": "mol/s", "temperature": "K", "pressure": "Pa", "enthalpy": "J/mol"}
})";

TEST_F(Runs, AScriptWithAnotherCompoundCountFailsTheRun) {
  write("case.json", kTwoCompoundMixer);
  std::string mixer = read(QM_SOURCE_DIR "/examples/mixer/mixer.sce");
  // Every row swaps this exact text for its own count, so its presence is checked first. Without
  // it the replacement would change nothing, and every row would run with three compounds.
  ASSERT_TRUE(has(mixer, "nc = 3;"));
  struct Row {
    const char* count;
    int status;
    const char* sign;  // empty: the run is sound
  } table[] = {
      {"nc = 3;", 1, "request #11 (setProduct) has bytes after its last field"},
      {"nc = 1;", 1, "request #11 (setProduct) 'second specification value' holds 4.78719053e+180, a text's bytes"},
      {"nc = 2;", 0, ""},
  };
  for (const Row& row : table) {
    SCOPED_TRACE(row.count);
    // Only the script's compound count differs between rows; the case keeps its two compounds.
    write("script.sce", std::regex_replace(mixer, std::regex("nc = 3;"), row.count));
    Result r = run({"run", path("case.json"), path("script.sce")});
    EXPECT_EQ(r.status, row.status) << r.out << r.err;
    const std::string message = "the script's compound count is not the case's 2 (\"compounds\" in " +
                                path("case.json") + "): ";
    // A non-empty sign marks a run that must fail. The same sentence appears on stderr after
    // "qmhost: ", followed by the hint to qmInit, and again in the summary's Compound count line.
    if (*row.sign) {
      const std::string whole = message + row.sign;
      EXPECT_TRUE(has(r.err, "qmhost: " + whole)) << r.err;
      EXPECT_TRUE(has(r.err, "; give qmInit the case's compound count\n")) << r.err;
      EXPECT_TRUE(has(r.out, "Compound count: " + whole)) << r.out;
    } else {
      // With two compounds, as in the case, neither stream mentions a compound count and no
      // warning is raised.
      EXPECT_FALSE(has(r.out + r.err, "compound count")) << r.out << r.err;
      EXPECT_TRUE(has(r.out, "Warnings: none\n")) << r.out;
    }
  }
}

// Requests answered with an error are listed; they fail no run by themselves.
TEST_F(Runs, FailedRequestsAreListed) {
  struct Row {
    const char* unit;
    const char* failed;  // the failed requests
    const char* never;   // the products never set
  } table[] = {
      {R"(, "unit": {"products": 3})",
       "  #3 setProduct: product 4 does not exist: the unit operation has 3 product(s) (CASE)\n",
       "Products never set: 1, 3\n"},
      // Without the number of products no product number is known to exist.
      {"",
       "  #2 setProduct: product 2 cannot be set: no number of products (\"unit\": {\"products\": ...}) in CASE\n"
       "  #3 setProduct: product 4 cannot be set: no number of products (\"unit\": {\"products\": ...}) in CASE\n",
       ""},
  };
  // getParameter of a missing name is request #1, and setting products 2 and 4 gives requests #2
  // and #3. try/catch lets the script go on after each error, so all three are answered.
  write("script.sce",
      "qmInit(2, [\"V\"; \"L\"]);\n"
      "try\n  getParameter(\"missing\");\ncatch\nend\n"
      "for product = [2 4]\n"
      "  try\n    setProduct(product, 1, [0.5 0.5], \"T\", 300, \"P\", 1e5);\n  catch\n  end\n"
      "end\n");
  for (const Row& row : table) {
    SCOPED_TRACE(row.unit);
    // The second row adds nothing to the case, which leaves it without a number of products.
    write("case.json", std::string(R"({"compounds": 2, "parameters": {"dp": 0.0})") + row.unit + "}");
    // --lenient: products 1 and 3 stay unset.
    Result r = run({"run", path("case.json"), path("script.sce"), "--lenient"});
    // Failed requests alone leave status 0 in both rows.
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    // With three products, product 2 is set and products 1 and 3 are listed as never set. With no
    // number of products, no such line is printed.
    EXPECT_EQ(has(r.out, "Products never set"), *row.never != 0) << r.out;
    if (*row.never) EXPECT_TRUE(has(r.out, row.never)) << r.out;
    // The failed getParameter comes first in both rows, then the row's own lines, in which CASE is
    // replaced by the case file's path.
    EXPECT_TRUE(has(r.out, "Failed requests:\n"
                           "  #1 getParameter: no parameter 'missing' in " + path("case.json") + "\n" +
                           std::regex_replace(row.failed, std::regex("CASE"), path("case.json"))))
        << r.out;
  }
}

// A unit operation that leaves a product unset or sends a number that is not finite is broken in a
// simulator: the run fails, with the fault in the summary and on stderr; --lenient lists the faults
// as warnings and the run passes.
TEST_F(Runs, ABrokenUnitOperationFailsTheRunUnlessLenient) {
  // The case has two products, so a script that sets only product 1 leaves one unset.
  write("case.json", R"({"compounds": 2, "unit": {"products": 2}})");
  const std::string set2 = "setProduct(2, 0, [0 0], \"T\", 300, \"P\", 1e5);\n";
  struct Row {
    const char* script;  // after qmInit
    const char* fault;   // empty: none
  } table[] = {
      {"setProduct(1, 16, [0.25 0.75], \"T\", 300, \"P\", 1e5);\n", "product 2 was never set"},
      {"setProduct(1, %inf, [0.25 0.75], \"T\", 300, \"P\", 1e5);\n",
       "request #1 (setProduct): 'amount' holds inf"},
      {"setProduct(1, %nan, [0.25 0.75], \"T\", 300, \"P\", 1e5);\n",
       "request #1 (setProduct): 'amount' holds nan"},
      {"setProduct(1, 16, [%nan 0.75], \"T\", 300, \"P\", 1e5);\n",
       "request #1 (setProduct): 'composition' holds nan"},
      {"setProduct(1, 16, [0.25 0.75], \"T\", %inf, \"P\", 1e5);\n",
       "request #1 (setProduct): 'first specification value' holds inf"},
      {"setProduct(1, 16, [0.25 0.75], \"T\", 300, \"P\", -%inf);\n",
       "request #1 (setProduct): 'second specification value' holds -inf"},
      {"setProduct(1, 16, [0.25 0.75], \"T\", 300, \"P\", 1e5);\n", ""},
  };
  for (const Row& row : table) {
    // Every product is set but in the first row.
    std::string script = std::string("qmInit(2, [\"V\"; \"L\"]);\n") + row.script;
    // The first row's fault is product 2 never being set, so only that row skips set2. The other
    // rows set both products and differ from the sound row in one value.
    if (!has(row.fault, "never set")) script += set2;
    write("script.sce", script);
    for (bool lenient : {false, true}) {
      SCOPED_TRACE(std::string(row.script) + (lenient ? " --lenient" : ""));
      std::vector<std::string> args{"run", path("case.json"), path("script.sce")};
      if (lenient) args.push_back("--lenient");
      Result r = run(args);
      // A run fails only when its row has a fault and --lenient is off. For example, the inf
      // amount gives status 1 without the flag and 0 with it.
      const bool fails = *row.fault && !lenient;
      EXPECT_EQ(r.status, fails ? 1 : 0) << r.out << r.err;
      const std::string listed = std::string("  ") + row.fault + "\n";
      // Without a fault both lists are empty. With --lenient the fault moves from Faults to
      // Warnings, and Faults reads none.
      if (!*row.fault) {
        EXPECT_TRUE(has(r.out, "Faults: none\nWarnings: none\n")) << r.out;
      } else if (lenient) {
        EXPECT_TRUE(has(r.out, "Faults: none\nWarnings:\n" + listed)) << r.out;
      } else {
        EXPECT_TRUE(has(r.out, "Faults:\n" + listed + "Warnings:")) << r.out;
      }
      // stderr names the fault count, 1 here, and the first fault only when the run fails.
      EXPECT_EQ(has(r.err, std::string("qmhost: the unit operation is broken: 1 fault(s), the first: ") + row.fault +
                               " (--lenient makes faults warnings)\n"),
                fails)
          << r.err;
    }
  }
}

TEST_F(Runs, ExpectationsDecideTheExitStatus) {
  // Product 1 is set by temperature and pressure, and dp is written once. One message is logged,
  // and two reports are sent, the second being the last. The caught getFeedProp leaves one failed
  // request, and product 2 is left unset.
  write("script.sce",
        "qmInit(2, [\"V\"; \"L\"]);\n"
        "setProduct(1, 16, [0.25 0.75], \"temperature\", 350, \"pressure\", 1.8e6);\n"
        "setParameter(\"dp\", 5000);\n"
        "logMessage(\"converged after 7 iterations\");\n"
        "setReport(\"draft\", \"nothing yet\");\n"
        "setReport(\"Mixer M-101\", [\"outlet 16 mol/s\"; \"\"; \"duty 0 W\"]);\n"
        "try\n  getFeedProp(1, \"flow\");\ncatch\nend\n");
  // Product 2 stays unset for its "never set" verdict: --lenient lets the expectations alone decide.
  const std::string base = R"({"compounds": 2, "unit": {"products": 2}, "parameters": {"dp": 0.0, "method": "PR"},
                               "expect": )";
  // Each row gives the case's expect block, the exit status, and lines that must appear in the
  // output; the lines need not be all the output holds.
  struct Row {
    const char* expect;
    int status;
    std::vector<std::string> lines;
  } table[] = {
      {R"({"products": {"1": {"amount": {"value": 16.001, "abs": 0.01}, "composition": {"value": [0.25, 0.75], "rel": 1e-12},
                              "specifications": {"pressure": {"value": 1.7e6, "rel": 0.1}}}},
           "parameters": {"dp": {"value": 5000, "abs": 0}}, "log": ["after 7 iterations"]})",
       0,
       {"Expectations: 5 of 5 hold\n", "  pass: product 1 amount = 16, expected 16.001 ±0.01\n",
        "  pass: product 1 pressure = 1800000, expected 1700000 ±0.1 relative\n",
        "  pass: parameter 'dp' = 5000, expected 5000 ±0\n",
        "  pass: a log message containing \"after 7 iterations\"\n"}},
      {R"({"products": {"1": {"amount": {"value": 15, "abs": 0.5, "rel": 0.01}}}})",
       1,
       {"Expectations: 0 of 1 hold\n", "  FAIL: product 1 amount = 16, expected 15 ±0.5 ±0.01 relative\n"}},
      {R"({"products": {"1": {"specifications": {"enthalpy": {"value": 1, "abs": 1}}}, "2": {"amount": {"value": 0, "abs": 1}}}})",
       1,
       {"  FAIL: product 1 enthalpy: not a specification of the product (it was set with 'temperature' and 'pressure')\n",
        "  FAIL: product 2 amount: never set\n"}},
      {R"({"parameters": {"method": {"value": "PR"}}, "log": ["diverged"], "no failed requests": true})",
       1,
       {"Expectations: 0 of 3 hold\n", "  FAIL: parameter 'method': never written\n",
        "  FAIL: a log message containing \"diverged\": none of 1 contains it\n", "  FAIL: no failed requests: 1 failed\n"}},
      // Bare values are expected exactly.
      {R"({"products": {"1": {"amount": 16, "composition": [0.25, 0.75], "specifications": {"pressure": 1.8e6, "temperature": 350}}},
           "parameters": {"dp": 5000}})",
       0,
       {"Expectations: 5 of 5 hold\n", "  pass: product 1 amount = 16, expected 16 ±0\n",
        "  pass: product 1 pressure = 1800000, expected 1800000 ±0\n",
        "  pass: product 1 temperature = 350, expected 350 ±0\n"}},
      {R"({"products": {"1": {"specifications": {"pressure": 1800000.001}}}})",
       1,
       {"  FAIL: product 1 pressure = 1800000, expected 1800000.001 ±0\n"}},
      // The last report counts, its text and its lines as the gateway wrote them to "Report.txt".
      {R"({"report": {"text": "Mixer M-101", "lines": ["outlet 16 mol/s", "", "duty 0 W"]}})",
       0,
       {"Expectations: 2 of 2 hold\n", "  pass: report text = \"Mixer M-101\", expected \"Mixer M-101\"\n",
        "  pass: report lines: the 3 expected\n"}},
      {R"({"report": {"text": "draft", "lines": ["outlet 16 mol/s", "duty 0 W", ""]}})",
       1,
       {"Expectations: 0 of 2 hold\n", "  FAIL: report text = \"Mixer M-101\", expected \"draft\"\n",
        "  FAIL: report line 2 = \"\", expected \"duty 0 W\"\n"}},
      {R"({"report": {"lines": ["outlet 16 mol/s", "", "duty 0 W", "efficiency 1"]}})",
       1,
       {"  FAIL: report lines: 3, expected 4\n"}},
  };
  for (const Row& row : table) {
    SCOPED_TRACE(row.expect);
    write("case.json", base + row.expect + "}");
    // --lenient keeps the unset product 2 from failing the run, so the status comes from the
    // expectations alone.
    Result r = run({"run", path("case.json"), path("script.sce"), "--lenient"});
    // In the second row, 16 is 1 away from 15, beyond both ±0.5 and 1% of 15, so 0 of 1 hold. In
    // the sixth row, 1800000 misses 1800000.001 under ±0, although the actual value prints as
    // 1800000.
    EXPECT_EQ(r.status, row.status) << r.out << r.err;
    for (const std::string& line : row.lines) EXPECT_TRUE(has(r.out, line)) << line << r.out;
    // A failed expectation is also named on stderr, exactly when the status is nonzero.
    EXPECT_EQ(has(r.err, "qmhost: expectation failed: "), row.status != 0) << r.err;
  }
}

// Warnings are what a script seldom sends but a unit operation survives: they fail only a strict run.
TEST_F(Runs, WarningsFailTheRunOnlyInStrictMode) {
  // Request #1 has a negative amount and, as its first specification, a negative pressure. Request
  // #2's composition sums to 0.5 + 0.7 = 1.2. None of these is a fault.
  write("script.sce",
        "qmInit(2, [\"V\"; \"L\"]);\n"
        "setProduct(1, -2, [0.5 0.5], \"Pressure\", -1e5, \"T\", 300);\n"
        "setProduct(1, 2, [0.5 0.7], \"T\", 300, \"P\", 1e5);\n");
  const char* warnings =
      "Faults: none\n"
      "Warnings:\n"
      "  request #1 (setProduct): 'amount' is a negative amount, -2\n"
      "  request #1 (setProduct): 'first specification value' is a negative pressure, -100000\n"
      "  request #2 (setProduct): 'composition' sums to 1.2, not 1\n";
  struct Row {
    const char* strict;
    int status;
  } table[] = {{"", 0}, {R"(, "strict": [{"request": 2}, {"request": "set product"}])", 1}};
  for (const Row& row : table) {
    SCOPED_TRACE(row.strict);
    write("case.json", std::string(R"({"compounds": 2, "unit": {"products": 1})") + row.strict + "}");
    Result r = run({"run", path("case.json"), path("script.sce")});
    EXPECT_EQ(r.status, row.status) << r.out << r.err;
    // The warnings are listed the same way with or without the strict list.
    EXPECT_TRUE(has(r.out, warnings)) << r.out;
    // stderr gives the number of warnings and the first of them only when the strict run fails.
    EXPECT_EQ(has(r.err, "qmhost: strict mode: 3 warning(s), the first: request #1 (setProduct): 'amount' is a "
                         "negative amount, -2\n"),
              row.status != 0)
        << r.err;
  }
}

// Values that a sound script sends never fail its run as one of another compound count: what an
// underflow leaves in a composition, a product that nothing flows to. A label with a control
// character is only a warning.
TEST_F(Runs, ASoundScriptNeverFailsAsAnotherCompoundCount) {
  // There are two density entries whose labels hold control characters. The script's lookups with
  // those exact labels return 850 and 860.
  write("case.json", R"({"compounds": 2, "unit": {"products": 2},
                        "single phase": {"density": {"L\u0001": 850.0, "L\u001b[0m": 860.0}}})");
  struct Row {
    const char* line;
    const char* warning;  // empty: none
  } table[] = {
      {"setProduct(1, 16, [1, exp(-740)], \"temperature\", 350, \"pressure\", 1.8e6);", ""},
      {"setProduct(1, 16, [1, 3e-322], \"T\", 350, \"P\", 1.8e6);", ""},
      {"setProduct(1, 16, [1 - 1e-310, 1e-310], \"T\", 350, \"P\", 1.8e6);", ""},
      {"setProduct(2, 0, [0 0], \"T\", 300, \"P\", 1e5);", ""},
      {"mprintf(\"density=%g\\n\", getSinglePhaseProperty(\"density\", \"L\" + ascii(1), 300, 1e5, [0.5 0.5]));",
       "'phase label' holds control characters"},
      {"mprintf(\"escaped=%g\\n\", getSinglePhaseProperty(\"density\", \"L\" + ascii(27) + \"[0m\", 300, 1e5, [0.5 0.5]));",
       "'phase label' holds control characters"},
  };
  // Each row is one request, so row i is request #i + 1. The rows send tiny subnormal fractions
  // such as exp(-740) and 3e-322, a product with zero flow and zeros for its composition, and two
  // lookups.
  std::string script = "qmInit(2, [\"V\"; \"L\"]);\n";
  for (const Row& row : table) script += std::string(row.line) + "\n";
  write("script.sce", script);
  Result r = run({"run", path("case.json"), path("script.sce")});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  // None of these values may be taken for a script of another compound count.
  EXPECT_FALSE(has(r.out + r.err, "compound count")) << r.out << r.err;
  // A label with control characters still finds its entry; the warning does not stop the lookup.
  EXPECT_EQ(r.value("density"), "850");
  EXPECT_EQ(r.value("escaped"), "860");
  for (std::size_t i = 0; i < std::size(table); ++i) {
    SCOPED_TRACE(table[i].line);
    const std::string request = "request #" + std::to_string(i + 1) + " (";
    // An indented line starting with this request's number appears only for rows that expect a
    // warning. The subnormal and zero-flow rows therefore raise none.
    EXPECT_EQ(has(r.out, "  " + request), *table[i].warning != 0) << r.out;
    if (*table[i].warning) {
      EXPECT_TRUE(has(r.out, request + "getSinglePhaseProperty): " + table[i].warning)) << r.out;
    }
  }
}

// What the script wrote is kept alike whether the case's data or a strict entry answered it, so
// the same expectations hold; a product that nothing flows to is no warning, which strict mode
// would fail.
TEST_F(Runs, ExpectationsHoldWhicheverPathAnswered) {
  // Product 2 has zero flow and a zero composition. The three parameters are written as a real, an
  // int32 and a text, one for each parameter in the case.
  write("script.sce",
        "qmInit(2, [\"V\"; \"L\"]);\n"
        "setProduct(1, 16, [0.25 0.75], \"temperature\", 350, \"pressure\", 1.8e6);\n"
        "setProduct(2, 0, [0 0], \"T\", 300, \"P\", 1e5);\n"
        "setParameter(\"dp\", 5000);\n"
        "setParameter(\"stages\", int32(12));\n"
        "setParameter(\"method\", \"SRK\");\n");
  // stages is declared an integer at 3 and method a text at PR. The summary can then show stages
  // going from 3 to 12, and the expectations compare integer and text values.
  const std::string base = R"({"compounds": 2, "unit": {"products": 2},
    "parameters": {"dp": 0.0, "stages": {"type": "integer", "value": 3}, "method": "PR"},
    "expect": {"products": {"1": {"amount": {"value": 16, "abs": 0}}, "2": {"amount": {"value": 0, "abs": 0}}},
               "parameters": {"dp": {"value": 5000, "abs": 0}, "stages": {"value": 12}, "method": {"value": "SRK"}}})";
  // The second row lists strict entries by request number, by request kind, and with fields naming
  // the parameter. The same five expectations must hold either way.
  struct Row {
    const char* what;
    const char* strict;
  } table[] = {
      {"from the case", ""},
      {"strict", R"(, "strict": [{"request": 2}, {"request": 2}, {"request": "set parameter"},
                               {"request": 5, "fields": {"parameter name": "stages"}}, {"request": 5}])"},
  };
  for (const Row& row : table) {
    SCOPED_TRACE(row.what);
    write("case.json", base + row.strict + "}");
    Result r = run({"run", path("case.json"), path("script.sce")});
    // In the strict row any warning would fail the run, so status 0 there also shows that the
    // zero-flow product raises none.
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(has(r.out, "Expectations: 5 of 5 hold\n")) << r.out;
    EXPECT_TRUE(has(r.out, "  pass: parameter 'stages' = 12, expected 12\n")) << r.out;
    // In both rows the write is listed with the case's old value.
    EXPECT_TRUE(has(r.out, "  stages: 3 -> 12\n")) << r.out;
    EXPECT_TRUE(has(r.out, "Warnings: none\n")) << r.out;
  }
}

}  // namespace
