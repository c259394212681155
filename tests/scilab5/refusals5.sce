// The Scilab 5 gateway's refusals, one row each: a call with bad arguments, or one that the case
// (tests/scilab/case.json) answers with an error. Each must fail with its message and send the
// requests of its row and no others (qmhost's traffic record, QM_RECORD). Run by qmhost in a real
// Scilab 5 (5.1 to 5.5) on the Linux build of the Scilab 5 gateway, or in Scilab 6 on the Scilab 5
// script layer over the stand-ins of standins.sce (scilab5.sh).
// Only functions of Scilab 5.1 here (no assert_ functions: they came in 5.4).
//
// Columns:
// 1. the call
// 2. the requests it sends
// 3. its message in a Scilab 5; Scilab's own argument checks (stack1.c, stack2.c) as 5.5 words
//    them. A message beginning with * may have any text in place of the *: there Scilab 5 prints
//    a string through "%f", which gives no fixed text.
// 4. its error number in a Scilab 5: 999 from the script side, 9999 from the library (through
//    cerro; under the stand-ins, Scilab 6's numbers instead); "" for Scilab's own checks, whose
//    numbers vary across releases
// 5. the message under the stand-ins where they cannot give Scilab 5's: they are Scilab 6
//    functions over the Scilab 6 gateway, whose own checks come first; "-" where they cannot run
//    the row at all (the Scilab 6 gateway takes texts of any length). Such rows' Scilab 5 messages
//    are checked in a real Scilab 5 only.
refusals = [
  // Scilab's own checks in the library's entries; nothing is sent.
  "getTDependentProperty(""flat"")", "0", ..
    "getTDependentProperty: Wrong number of input argument(s): 2 expected.", "", ..
    "Undefined variable: t";
  "[unit_name, extra] = getUnitOperationName()", "0", ..
    "getUnitOperationName: Wrong number of output argument(s): 1 expected.", "", ..
    "Wrong number of output arguments.";
  "getTDependentProperty([""flat"", ""flat""], 300)", "0", "getTDependentProperty: Incompatible sizes.", "", ..
    "getTDependentProperty: expected string for argument 1";
  "getTDependentProperty(1, 300)", "0", ..
    "getTDependentProperty: Wrong type for argument #1: Matrix of strings expected.", "", ..
    "getTDependentProperty: wrong type for input argument 1: a string was expected";
  "getTDependentProperty(""flat"", [300 400])", "0", ..
    "getTDependentProperty: Wrong type for argument #2: Scalar expected.", "", ..
    "getTDependentProperty: expected a scalar for input argument 2";
  "getPDependentProperty(""boiling point"", 1e5 + %i)", "0", ..
    "getPDependentProperty: Wrong type for argument #2: Real matrix expected.", "", ..
    "getPDependentProperty: unexpected complex data for input argument 2; real data expected";
  "getPDependentProperty(""boiling point"", %t)", "0", ..
    "getPDependentProperty: Wrong type for argument #2: Real or Complex matrix expected.", "", ..
    "getPDependentProperty: unexpected data type for input argument 2";
  "getSinglePhaseProperty(""density"", ""Liquid"", 300, 1e5, ""x"")", "0", ..
    "getSinglePhaseProperty: Wrong type for argument #5: Real or Complex matrix expected.", "", ..
    "getSinglePhaseProperty: unexpected data type for input argument 5";
  "getEquilibrium([0.2 0.3; 0.5 0], ""temperature"", 350, ""pressure"", 101325)", "0", ..
    "qmEquilibrium: Wrong type for argument #1: Vector expected.", "", ..
    "getEquilibrium: invalid number of values for argument 1";
  "setProduct(1, 16, [0.2 0.3 0.5], strcat(emptystr(1, 3000) + ""t""), 300, strcat(emptystr(1, 3000) + ""p""), 1e5)", ..
    "0", "*: No more space to store string arguments.", "999", "-";
  // The script side's own checks; nothing is sent.
  "getFeedProp(""1"", ""temperature"")", "0", ..
    "getFeedProp: wrong type for input argument 1: an integer was expected", "999", "";
  "setProduct([1 2], 16, [0.2 0.3 0.5], ""temperature"", 300, ""pressure"", 1e5)", "0", ..
    "setProduct: expected a scalar for input argument 1", "999", "";
  "getFeedEquilibrium(1 + %i)", "0", ..
    "getFeedEquilibrium: unexpected complex data for input argument 1; integer data expected", "999", "";
  "qmInit(3, [1 2 3])", "0", "qmInit: wrong type for input argument 2: a string vector was expected", "999", "";
  "setParameter(""stages"", list(1))", "0", ..
    "setParameter: wrong type for input argument 2: an integer, real, bool or string value was expected", "999", "";
  "setReport(""summary"", [""a"", ""b""; ""c"", ""d""])", "0", "setReport: expected vector string for argument 2", "999", "";
  "logMessage([""a"", ""b""])", "0", "logMessage: expected string for argument 1", "999", "";
  // The library's own refusals; nothing is sent.
  "setProduct(1, 16, [0.5 0.5], ""temperature"", 300, ""pressure"", 1e5)", "0", ..
    "invalid number of values for mole fraction", "9999", "setProduct: invalid number of values for argument 3";
  "getSinglePhaseProperty(""density"", ""Liquid"", 300, 1e5, [1 2])", "0", ..
    "invalid number of values for mole fraction", "9999", ..
    "getSinglePhaseProperty: unexpected length of mole fraction array, expected 3 elements";
  "getTwoPhaseProperty(""K values"", ""Vapour"", ""Liquid"", 300, 1e5, [0.2 0.3 0.5], [1 2])", "0", ..
    "invalid number of values for mole fraction 2", "9999", ..
    "getTwoPhaseProperty: unexpected length of mole fraction 2 array, expected 3 elements";
  "getEquilibriumProperty(""enthalpy"", [1 2], ""temperature"", 350, ""pressure"", 101325)", "0", ..
    "invalid number of values for mole fractions", "9999", ..
    "getEquilibriumProperty: invalid number of values for argument 2";
  "setParameter(""method"", strcat(emptystr(1, 513) + ""v""))", "0", ..
    "Value too large to transfer (max 512 characters)", "9999", "";
  // Refused by the host (the case): the request goes, its error text comes back unchanged.
  "getFeedProp(1, ""no such property"")", "1", ..
    "no value for feed 1 property ''no such property'' in case.json", "9999", "";
  "getTDependentProperty(""vapour pressure"", 450)", "1", ..
    "temperature 450 is outside the table of ''vapour pressure'' (300 to 400) in case.json", "9999", "";
  "getPropertyUnitOfMeasure(""positive"")", "1", "host says no", "9999", "";
  "getPropertyUnitOfMeasure(""negative"")", "1", "negative status", "9999", "";
  "getPropertyUnitOfMeasure(""empty"")", "1", "", "9999", "";
  "getCompoundConstant(""no such constant"")", "1", "no compound constant ''no such constant'' in case.json", "9999", "";
  "getParameter(""no such parameter"")", "1", "no parameter ''no such parameter'' in case.json", "9999", "";
  "setParameter(""stages"", 2.5)", "1", "parameter ''stages'' is an integer; setParameter gave a real", "9999", "";
  "setProduct(4, 16, [0.2 0.3 0.5], ""temperature"", 300, ""pressure"", 1e5)", "1", ..
    "product 4 does not exist: the unit operation has 3 product(s) (case.json)", "9999", "";
  "getEquilibrium([0.2 0.3 0.5], ""temperature"", 300, ""pressure"", 1e5)", "1", ..
    "no equilibrium for specifications ''temperature'' = 300 and ''pressure'' = 100000 in case.json", "9999", "";
  "setReport(""refused"", [""a"", ""b""])", "1", "report refused", "9999", "";
  // Answers that the library or the script side cannot take; the request went.
  "getParameter(""strange"")", "1", "Internal error: unexpected return data type", "9999", "getParameter: internal error";
  "getTwoPhaseProperty(""unknown order"", ""Vapour"", ""Liquid"", 300, 1e5, [0.2 0.3 0.5], [0.2 0.3 0.5])", "1", ..
    "internal error; invalid order", "9999", "getTwoPhaseProperty: internal error";
  "[k1, k2] = getTwoPhaseProperty(""K values"", ""Vapour"", ""Liquid"", 300, 1e5, [0.2 0.3 0.5], [0.2 0.3 0.5])", "1", ..
    "Internal error: reply has one result only", "9999", ..
    "getTwoPhaseProperty: Wrong number of output argument(s): 1 expected.";
  "getFeedEquilibrium(3)", "1", "getFeedEquilibrium: internal error", "999", "";
  "getFeedEquilibrium(4)", "1", "getFeedEquilibrium: internal error", "999", "";
];

// The requests of the traffic record so far (qmhost writes a request's line before its reply).
function count = requests_sent()
  count = size(mgetl(getenv("QM_RECORD")), "*");
endfunction

// The message of the error just caught, its lines as one text.
function text = caught_message()
  text = lasterror();
  if size(text, "*") == 0 then
    text = "";
  end
  text = strcat(text, ascii(10));
endfunction

// Scilab's own argument checks as older releases word them (stack1.c at each tag), from the
// expected text in 5.5's words: release 550 is 5.5.0.
function text = in_release_words(text, release)
  older = ["Real or Complex matrix", "Real or complex matrix", "550";
           "Scalar expected", "Scalar, ''min'' or ''max'' expected", "550";
           "Matrix of strings expected", "String matrix expected", "550";
           "argument #", "argument ", "541"];
  for i = 1:size(older, 1)
    if release < evstr(older(i, 3)) then
      text = strsubst(text, older(i, 1), older(i, 2));
    end
  end
endfunction

// Equal, or ending alike after a leading * of the expected text.
function matches = message_matches(got, expected)
  if part(expected, 1) <> "*" then
    matches = got == expected;
    return;
  end
  tail = part(expected, 2:length(expected));
  matches = %f;
  if length(got) >= length(tail) then
    matches = part(got, length(got) - length(tail) + 1:length(got)) == tail;
  end
endfunction

// What went wrong with the row ([] when it holds).
function problems = check_refusal(row, standins, release)
  problems = [];
  expected = row(3);
  if standins & row(5) <> "" then
    expected = row(5);
  elseif ~standins then
    expected = in_release_words(expected, release);
  end
  before = requests_sent();
  status = execstr(row(1), "errcatch");
  went = requests_sent() - before;
  if status == 0 then
    problems = "no error";
  else
    got = caught_message();
    if ~message_matches(got, expected) then
      problems = [problems; msprintf("the message ""%s"", expected ""%s""", got, expected)];
    end
    // Under the stand-ins the library's errors (9999) carry Scilab 6's numbers.
    if row(4) <> "" & ~(standins & (row(4) == "9999" | row(5) <> "")) then
      if status <> evstr(row(4)) then
        problems = [problems; msprintf("error number %d, expected %s", status, row(4))];
      end
    end
  end
  if went <> evstr(row(2)) then
    problems = [problems; msprintf("%d requests sent, expected %s", went, row(2))];
  end
endfunction

// Before qmInit the compound count is 0: a call with values per compound is refused with the
// message naming the count's setters; those whose request (or every reply) carries such values send
// nothing, getFeedProp sends its request and is refused by the reply. Run before qmInit below.
no_count5 = "the number of compounds is not set; call qmInit or qmSetNumComps first";
no_count6 = ": the number of compounds is not set; call qmInit first";
before_count = [
  "setProduct(1, 16, [0.2 0.3 0.5], ""temperature"", 300, ""pressure"", 1e5)", "0", no_count5, "9999", ..
    "setProduct" + no_count6;
  "getCompoundConstant(""molecular weight"")", "0", no_count5, "9999", "getCompoundConstant" + no_count6;
  "getTDependentProperty(""flat"", 300)", "0", no_count5, "9999", "getTDependentProperty" + no_count6;
  "getPDependentProperty(""boiling point"", 1e5)", "0", no_count5, "9999", "getPDependentProperty" + no_count6;
  "getSinglePhaseProperty(""density"", ""Liquid"", 300, 1e5, [0.2 0.3 0.5])", "0", no_count5, "9999", ..
    "getSinglePhaseProperty" + no_count6;
  "getTwoPhaseProperty(""K values"", ""Vapour"", ""Liquid"", 300, 1e5, [0.2 0.3 0.5], [0.2 0.3 0.5])", "0", ..
    no_count5, "9999", "getTwoPhaseProperty" + no_count6;
  "getFeedEquilibrium(1)", "0", no_count5, "9999", "getFeedEquilibrium" + no_count6;
  "getEquilibrium([0.2 0.3 0.5], ""temperature"", 350, ""pressure"", 101325)", "0", no_count5, "9999", ..
    "getEquilibrium" + no_count6;
  "getEquilibriumProperty(""enthalpy"", [0.2 0.3 0.5], ""temperature"", 350, ""pressure"", 101325)", "0", ..
    no_count5, "9999", "getEquilibriumProperty" + no_count6;
  "getFeedProp(1, ""composition"")", "1", no_count5, "9999", "getFeedProp" + no_count6;
];

version_numbers = double(getversion("scilab"));
release = version_numbers(1) * 100 + version_numbers(2) * 10 + version_numbers(3);
standins = version_numbers(1) >= 6;

// Checks the rows; the failures are counted and printed, the rows whose Scilab 5 messages only a
// real Scilab 5 checks are listed.
function [failures, real_only] = check_rows(cases, standins, release)
  failures = 0;
  real_only = [];
  for i = 1:size(cases, 1)
    if standins & cases(i, 5) <> "" then
      real_only = [real_only; cases(i, 1)];
    end
    if standins & cases(i, 5) == "-" then
      continue;
    end
    problems = check_refusal(cases(i, :), standins, release);
    if size(problems, "*") > 0 then
      mprintf("FAIL: %s: %s\n", cases(i, 1), strcat(problems, "; "));
      failures = failures + 1;
    end
  end
endfunction

// The record is read as it grows: the first request must show in it. Calls without values per
// compound work before qmInit.
if getUnitOperationName() <> "Flash drum V-100" | requests_sent() <> 1 then
  error("the first request is not in the traffic record " + getenv("QM_RECORD"));
end
if getFeedProp(1, "temperature") <> 350 | getNumberOfFeeds() <> int32(2) | requests_sent() <> 3 then
  error("calls without values per compound do not work before qmInit");
end
[failures, real_only] = check_rows(before_count, standins, release);
qmInit(3, ["Vapour", "Liquid", "Solid"]);
[more_failures, more_real_only] = check_rows(refusals, standins, release);
failures = failures + more_failures;
real_only = [real_only; more_real_only];
all_rows = [before_count; refusals];
if failures > 0 then
  error(msprintf("%d of %d refusals failed", failures, size(all_rows, 1)));
end
if standins then
  mprintf("%d refusals hold under the stand-ins; the Scilab 5 messages of these %d are checked in a real Scilab 5 only:\n", ..
          size(all_rows, 1) - size(find(all_rows(:, 5) == "-"), "*"), size(real_only, "*"));
  mprintf("  %s\n", real_only);
else
  mprintf("%d refusals hold in Scilab %d.%d.%d\n", size(all_rows, 1), version_numbers(1), version_numbers(2), ..
          version_numbers(3));
end
