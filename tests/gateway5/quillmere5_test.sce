// The script-side functions of the Scilab 5 builds (scilab/quillmere5.sci), run in Scilab 6 over
// stand-ins for the Scilab 5 interface functions that record what they are given and answer as the
// entries do: counts and phase numbers as reals, per-compound columns, texts one call at a time.
exec(QM_SCILAB_DIR + "/quillmere5.sci", -1);

global qm_calls;
qm_calls = list();
function record(varargin)
  global qm_calls;
  qm_calls($ + 1) = varargin;
endfunction
function c = last_call()
  global qm_calls;
  c = qm_calls($);
endfunction

// The Scilab 5 entries take integer arguments as 1 by 1 reals only.
function check_real(value)
  if type(value) <> 1 | size(value, "*") <> 1 then
    error("stand-in: an integer argument that is not a real scalar");
  end
endfunction

function qmSetNumComps(count)
  check_real(count);
  record("qmSetNumComps", count);
endfunction
function value = qmGetFeedProp(feed, property)
  check_real(feed);
  record("qmGetFeedProp", feed, property);
  value = [0.6, 0.4];
endfunction
function value = qmSetProduct(product, value, composition, name1, value1, name2, value2)
  check_real(product);
  record("qmSetProduct", product, value, composition, name1, value1, name2, value2);
  value = [];
endfunction
function n = qmGetNumberOfFeeds()
  n = 2;
endfunction
function n = qmGetNumberOfProducts()
  n = 3;
endfunction
global qm_shape;
function value = qmGetSinglePhaseProperty(property, phase, a, b, composition)
  global qm_shape;
  record("qmGetSinglePhaseProperty", property, phase, a, b, composition);
  value = qm_shape;
endfunction
function [first, second] = qmGetTwoPhaseProperty(property, phase1, phase2, a, b, composition1, composition2)
  global qm_shape;
  record("qmGetTwoPhaseProperty", property, phase1, phase2, a, b, composition1, composition2);
  first = qm_shape;
  second = 2 * qm_shape;
endfunction
global qm_reply_phases;
function [numbers, values, compositions, first, second] = qmFeedEquilibrium(feed)
  global qm_reply_phases;
  check_real(feed);
  record("qmFeedEquilibrium", feed);
  k = size(qm_reply_phases, "*");
  numbers = qm_reply_phases; values = (1:k)' / 10; compositions = matrix(1:2 * k, k, 2);
  first = 355; second = 101325;
endfunction
function [numbers, values, compositions, first, second] = qmEquilibrium(composition, name1, value1, name2, value2)
  global qm_reply_phases;
  record("qmEquilibrium", composition, name1, value1, name2, value2);
  numbers = qm_reply_phases; values = 0.5 * ones(numbers); compositions = [composition(:)'; composition(:)'];
  first = 1; second = 2;
endfunction
function qmLogMessage(text)
  record("qmLogMessage", text);
endfunction
function [kind, numbers, count] = qmGetCompConstant(name)
  if name == "mw" then
    kind = 0; numbers = [0.018, 0.044]; count = 0;
  else
    kind = 1; numbers = []; count = 3;
  end
endfunction
global qm_next;
qm_next = 0;
function text = qmGetNextString()
  global qm_next;
  qm_next = qm_next + 1;
  texts = ["water", "", "CO2"];
  text = texts(qm_next);
endfunction
function [kind, integer, real, text] = qmGetParameter(name)
  kind = evstr(name); integer = 0; real = 0; text = "";
  select kind
  case 0 then real = 2.5;
  case 1 then integer = 7;
  case 2 then integer = 1;
  case 3 then text = "abc";
  end
endfunction
function qmSetParameter(name, kind, integer, real, text)
  check_real(integer);
  record(name, kind, integer, real, text);
endfunction
global qm_report_bytes;
function qmReport(text)
  global qm_report_bytes;
  fd = mopen("Report.txt", "rb");
  qm_report_bytes = mget(1000, "uc", fd);
  mclose(fd);
  if text == "refused" then error("host refused", 9999); end  // as cerro raises it
endfunction

// qmInit: the count as the Scilab 6 gateway reads it, handed on as a real; the labels kept.
counts = list(list(3, 3), list(2.5, 3), list(2.4, 2), list(-2.5, -2), list(-2.6, -3), list(int8(4), 4), ..
              list(uint8(200), 200), list(uint32(4294967295), -1));
for i = 1:size(counts)
  qmInit(counts(i)(1), ["Vapour", "Liquid"]);
  assert_checkequal(last_call(), list("qmSetNumComps", counts(i)(2)));
end
assert_checkerror("qmInit(""2"", ""V"")", "qmInit: wrong type for input argument 1: an integer was expected", 999);
assert_checkerror("qmInit(%t, ""V"")", "qmInit: wrong type for input argument 1: an integer was expected", 999);
assert_checkerror("qmInit([1 2], ""V"")", "qmInit: expected a scalar for input argument 1", 999);
assert_checkerror("qmInit(int32([1 2]), ""V"")", "qmInit: expected a scalar for input argument 1", 999);
assert_checkerror("qmInit(1+%i, ""V"")", ..
                  "qmInit: unexpected complex data for input argument 1; integer data expected", 999);
assert_checkerror("qmInit(2, [""a"", ""b""; ""c"", ""d""])", ..
                  "qmInit: wrong type for input argument 2: a string vector was expected", 999);
assert_checkerror("qmInit(2, [1 2])", "qmInit: wrong type for input argument 2: a string vector was expected", 999);

// Equilibria: phase numbers become the labels given to qmInit, as a column; the rest as given.
qmInit(2, ["Vapour", "Liquid", "Aqueous"]);
qm_reply_phases = [3; 1];
[phases, values, x, T, P] = getFeedEquilibrium(int32(1));
assert_checkequal(last_call(), list("qmFeedEquilibrium", 1));
assert_checkequal(phases, ["Aqueous"; "Vapour"]);
assert_checkequal(values, [0.1; 0.2]);
assert_checkequal(x, [1 3; 2 4]);
assert_checkequal([T, P], [355, 101325]);
phases = getFeedEquilibrium(1.4);
assert_checkequal(last_call(), list("qmFeedEquilibrium", 1));
assert_checkequal(phases, ["Aqueous"; "Vapour"]);
qmInit(2, ["L"; "V"]);
qm_reply_phases = 2;
[phases, values, x] = getEquilibrium([0.3; 0.7], "temperature", 300, "pressure", 1e5);
assert_checkequal(last_call(), list("qmEquilibrium", [0.3; 0.7], "temperature", 300, "pressure", 1e5));
assert_checkequal(phases, "V");
assert_checkequal(x, [0.3, 0.7; 0.3, 0.7]);
qm_reply_phases = zeros(0, 1);
assert_checkequal(getFeedEquilibrium(1), []);
// A reply naming a phase the script gave no label for.
qm_reply_phases = [1; 3];
assert_checkerror("getFeedEquilibrium(1)", "getFeedEquilibrium: internal error", 999);
qmInit(2, []);
qm_reply_phases = 1;
assert_checkerror("getEquilibrium([0.5 0.5], ""a"", 1, ""b"", 2)", "getEquilibrium: internal error", 999);
assert_checkerror("getFeedEquilibrium(""1"")", ..
                  "getFeedEquilibrium: wrong type for input argument 1: an integer was expected", 999);

// Counts are int32, as in Scilab 6; integer arguments of any type reach the entries as reals.
assert_checkequal(getNumberOfFeeds(), int32(2));
assert_checkequal(getNumberOfProducts(), int32(3));
for feed = 1:getNumberOfFeeds()
  assert_checkequal(getFeedProp(feed, "composition"), [0.6, 0.4]);
  assert_checkequal(last_call(), list("qmGetFeedProp", double(feed), "composition"));
end
getFeedProp(1.5, "flow");
assert_checkequal(last_call(), list("qmGetFeedProp", 2, "flow"));
assert_checkerror("getFeedProp([1 2], ""flow"")", "getFeedProp: expected a scalar for input argument 1", 999);
setProduct(uint8(2), 16, [0.5; 0.5], "pressure", 1e5, "enthalpy", -8e4);
assert_checkequal(last_call(), list("qmSetProduct", 2, 16, [0.5; 0.5], "pressure", 1e5, "enthalpy", -8e4));
assert_checkerror("setProduct(%t, 1, [1 0], ""a"", 1, ""b"", 2)", ..
                  "setProduct: wrong type for input argument 1: an integer was expected", 999);

// Per-compound results are rows; scalars and N by N matrices stay as they are.
shapes = list(list([1; 2; 3], [1, 2, 3]), list(5, 5), list([1 2; 3 4], [1 2; 3 4]));
for i = 1:size(shapes)
  qm_shape = shapes(i)(1);
  assert_checkequal(getSinglePhaseProperty("fugacity", "Vapour", 300, 1e5, [0.5 0.5]), shapes(i)(2));
  assert_checkequal(last_call(), list("qmGetSinglePhaseProperty", "fugacity", "Vapour", 300, 1e5, [0.5 0.5]));
  assert_checkequal(getTwoPhaseProperty("K", "Vapour", "Liquid", 300, 1e5, [0.5 0.5], [0.2 0.8]), shapes(i)(2));
  [a, b] = getTwoPhaseProperty("K", "Vapour", "Liquid", 300, 1e5, [0.5 0.5], [0.2 0.8]);
  assert_checkequal(list(a, b), list(shapes(i)(2), 2 * shapes(i)(2)));
  assert_checkequal(last_call(), list("qmGetTwoPhaseProperty", "K", "Vapour", "Liquid", 300, 1e5, [0.5 0.5], [0.2 0.8]));
end

// logMessage: cut where the Scilab 6 gateway cuts, so that the host gets the same text.
long = strcat(emptystr(1, 5000) + "x");
texts = list(list("mixed", "mixed"), list(part(long, 1:2039), part(long, 1:2039)), ..
             list(part(long, 1:2040), part(long, 1:2030) + "..."), list(long, part(long, 1:2030) + "..."));
for i = 1:size(texts)
  logMessage(texts(i)(1));
  assert_checkequal(last_call(), list("qmLogMessage", texts(i)(2)));
end
assert_checkerror("logMessage(1)", "logMessage: wrong type for input argument 1: a string was expected", 999);
assert_checkerror("logMessage([""a"", ""b""])", "logMessage: expected string for argument 1", 999);
// Scilab 5.1 and 5.2 builds have no qmLogMessage: the message goes to the console instead.
qm_log = qmLogMessage;
clear qmLogMessage;
calls = size(qm_calls);
diary(TMPDIR + "/console.txt");
logMessage("to the console");
diary(0);
qmLogMessage = qm_log;
clear qm_log;
assert_checkequal(size(qm_calls), calls);
console = mgetl(TMPDIR + "/console.txt");
assert_checktrue(or(console == "to the console"));

// Compound constants: numbers as a 1 by N row, texts as an N by 1 column.
assert_checkequal(getCompoundConstant("mw"), [0.018, 0.044]);
assert_checkequal(getCompoundConstant("name"), ["water"; ""; "CO2"]);

assert_checkequal(getParameter("0"), 2.5);
assert_checkequal(getParameter("1"), int32(7));
assert_checkequal(getParameter("2"), %t);
assert_checkequal(getParameter("3"), "abc");

qm_calls = list();
setParameter("r", 2.5);
setParameter("i", int8(-3));
setParameter("b", %t);
setParameter("s", "txt");
setParameter("u", uint32(4294967295));
assert_checkequal(qm_calls(1), list("r", 0, 0, 2.5, ""));
assert_checkequal(qm_calls(2), list("i", 1, -3, 0, ""));
assert_checkequal(qm_calls(3), list("b", 2, 1, 0, ""));
assert_checkequal(qm_calls(4), list("s", 3, 0, 0, "txt"));
assert_checkequal(qm_calls(5), list("u", 1, -1, 0, ""));
// Refused as the Scilab 6 gateway refuses them: the type first (Scilab 5's size() refuses a list).
refused = list(list("[1 2]", "setParameter: expected a scalar for input argument 2"), ..
               list("1+2*%i", "setParameter: unexpected complex data for input argument 2; integer data expected"), ..
               list("[1 2]+%i", "setParameter: unexpected complex data for input argument 2; integer data expected"), ..
               list("int8([1 2])", "setParameter: expected a scalar for input argument 2"), ..
               list("[%t %f]", "setParameter: expected scalar for argument 2"), ..
               list("[""a"", ""b""]", "setParameter: expected string for argument 2"), ..
               list("list()", "setParameter: wrong type for input argument 2: an integer, real, bool or string value was expected"), ..
               list("list(1)", "setParameter: wrong type for input argument 2: an integer, real, bool or string value was expected"), ..
               list("struct()", "setParameter: wrong type for input argument 2: an integer, real, bool or string value was expected"));
calls = size(qm_calls);
for i = 1:size(refused)
  assert_checkerror("setParameter(""x"", " + refused(i)(1) + ")", refused(i)(2), 999);
end
assert_checkequal(size(qm_calls), calls);

// The report's lines in the file while the host reads it, each ended by CR LF; no file after.
cd(TMPDIR);
setReport("summary", ["line 1", "", "line 3"]);
assert_checkequal(qm_report_bytes, double(ascii("line 1" + ascii([13 10]) + ascii([13 10]) + "line 3" + ascii([13 10]))));
assert_checkfalse(isfile("Report.txt"));
setReport("summary", ["a"; "b"]);
assert_checkequal(qm_report_bytes, double(ascii("a" + ascii([13 10]) + "b" + ascii([13 10]))));
assert_checkerror("setReport(""refused"", [""a""])", "host refused", 9999);
assert_checkfalse(isfile("Report.txt"));
assert_checkerror("setReport(""x"", [""a"", ""b""; ""c"", ""d""])", "setReport: expected vector string for argument 2", 999);
assert_checkerror("setReport(""x"", 1)", "setReport: wrong type for input argument 2: a string vector was expected", 999);
