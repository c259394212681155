// The script-side functions of the Scilab 5 builds (scilab/quillmere5.sci), run in Scilab 6 over
// stand-ins for the Scilab 5 interface functions that record what they are given.
exec(QM_SCILAB_DIR + "/quillmere5.sci", -1);

global qm_calls;
qm_calls = list();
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
  global qm_calls;
  qm_calls($ + 1) = list(name, kind, integer, real, text);
endfunction
global qm_report_seen;
function qmReport(text)
  global qm_report_seen;
  qm_report_seen = mgetl("Report.txt");
  if text == "refused" then error("host refused"); end
endfunction

assert_checkequal(getCompoundConstant("mw"), [0.018, 0.044]);
assert_checkequal(getCompoundConstant("name"), ["water", "", "CO2"]);

assert_checkequal(getParameter("0"), 2.5);
assert_checkequal(getParameter("1"), int32(7));
assert_checkequal(getParameter("2"), %t);
assert_checkequal(getParameter("3"), "abc");

setParameter("r", 2.5);
setParameter("i", int8(-3));
setParameter("b", %t);
setParameter("s", "txt");
assert_checkequal(qm_calls(1), list("r", 0, 0, 2.5, ""));
assert_checkequal(qm_calls(2), list("i", 1, -3, 0, ""));
assert_checkequal(qm_calls(3), list("b", 2, 1, 0, ""));
assert_checkequal(qm_calls(4), list("s", 3, 0, 0, "txt"));
assert_checkerror("setParameter(""x"", [1 2])", "setParameter: expected a scalar for input argument 2");
assert_checkerror("setParameter(""x"", 1+2*%i)", "setParameter: unexpected complex data for input argument 2");

cd(TMPDIR);
setReport("summary", ["line 1", "", "line 3"]);
assert_checkequal(qm_report_seen, ["line 1"; ""; "line 3"]);
assert_checkfalse(isfile("Report.txt"));
assert_checkerror("setReport(""refused"", [""a""])", "host refused");
assert_checkfalse(isfile("Report.txt"));
assert_checkerror("setReport(""x"", [""a"", ""b""; ""c"", ""d""])", "setReport: expected vector string for argument 2");
