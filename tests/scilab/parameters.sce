// Parameters, the report file and the log.
exec(fullfile(getenv("QM_SCILAB_TESTS"), "helpers.sce"), -1);
qmInit(3, ["Vapour"; "Liquid"; "Solid"]);

// getParameter: one value by the reply's value type.
assert_checkequal(getParameter("pressure drop"), 0.5);
assert_checkequal(getParameter("stages"), int32(7));
assert_checkequal(getParameter("adiabatic"), %t);
assert_checkequal(getParameter("isothermal"), %f);
assert_checkequal(getParameter("method"), "Peng-Robinson");
check_error("getParameter(""strange"")", "%s: internal error\n", "getParameter");

// setParameter: the value type and value sent for each kind of argument 2.
values = list(int8(-3), int16(-3), int32(-70000), int64(4294967297), uint8(200), uint16(60000), ..
              uint32(4294967295), uint64(4294967298), 2.5, %t, %f, "RK");
types = ["1", "1", "1", "1", "1", "1", "1", "1", "0", "2", "2", "3"];
sent_as = ["-3", "-3", "-70000", "1", "200", "60000", "-1", "2", "2.5", "(1|true)", "(0|false)", """RK"""];
for i = 1:size(values)
    try
        setParameter("stages", values(i));
    catch
    end
    assert_checkequal(last_field("value type"), types(i));
    assert_checktrue(regexp(last_field("value"), "/^" + sent_as(i) + "(\.0)?$/") == 1);
end
// The name ab with the integer 5: code 5, "ab", value type 1 at offset 7, 5 at offset 11.
try
    setParameter("ab", int32(5));
catch
end
assert_checkequal(last_bytes(), "05000000616200" + "01000000" + "05000000");
setParameter("stages", int32(12));
assert_checkequal(getParameter("stages"), int32(12));

check_errors([
    "getParameter(1)", "%s: wrong type for input argument %d: a string was expected\n", "1"
    "setParameter(1, 2)", "%s: wrong type for input argument %d: a string was expected\n", "1"
    "setParameter(""stages"", int8([1 2]))", "%s: expected a scalar for input argument 2\n", ""
    "setParameter(""stages"", uint32([]))", "%s: expected a scalar for input argument 2\n", ""
    "setParameter(""stages"", 1+2*%i)", "%s: unexpected complex data for input argument 2; integer data expected\n", ""
    "setParameter(""stages"", [1 2])", "%s: expected a scalar for input argument 2\n", ""
    "setParameter(""stages"", [])", "%s: expected a scalar for input argument 2\n", ""
    "setParameter(""stages"", [""a"" ""b""])", "%s: expected string for argument 2\n", ""
    "setParameter(""stages"", [%t %f])", "%s: expected scalar for argument 2\n", ""
    "setParameter(""stages"", list(1))", "%s: wrong type for input argument 2: an integer, real, bool or string value was expected\n", ""
    "setParameter(""stages"", 1 + %s)", "%s: wrong type for input argument 2: an integer, real, bool or string value was expected\n", ""
    "setReport(1, ""line"")", "%s: wrong type for input argument %d: a string was expected\n", "1"
    "setReport(""text"", 1)", "%s: wrong type for input argument 2: a string vector was expected\n", ""
    "setReport(""text"", [])", "%s: wrong type for input argument 2: a string vector was expected\n", ""
    "setReport(""text"", [""a"" ""b""; ""c"" ""d""])", "%s: expected vector string for argument 2\n", ""
    "logMessage(1)", "%s: wrong type for input argument %d: a string was expected\n", "1"
    "logMessage([""a"" ""b""])", "%s: expected string for argument %d\n", "1"
]);
assert_checkfalse(isfile("Report.txt"));

// The report: its lines in Report.txt while the host reads it, and the file gone afterwards.
setReport("summary", ["first line", "", "third line"]);
assert_checkequal(last_field("report text"), """summary""");
assert_checktrue(strindex(records()($), """report lines"":[""first line"","""",""third line""]") <> []);
assert_checkfalse(isfile("Report.txt"));
setReport("column", ["a"; "b"; "c"]);
assert_checktrue(strindex(records()($), """report lines"":[""a"",""b"",""c""]") <> []);
// A report file left from before is overwritten, then removed.
mputl(["old"; "old"; "old"; "old"], "Report.txt");
setReport("one", "only");
assert_checktrue(strindex(records()($), """report lines"":[""only""]") <> []);
assert_checkfalse(isfile("Report.txt"));
// Removed after a host error too.
assert_checkerror("setReport(""refused"", [""a"", ""b""])", "report refused", 999);
assert_checkfalse(isfile("Report.txt"));
// A report file that cannot be written: nothing is sent, and nothing of the request is left in the
// mailbox, where qmhost would find it after the next, shorter request (and fail the run as a
// script of another compound count).
mkdir("Report.txt");
before = sent();
report = strcat(string(modulo(1:300, 10)));
check_error("setReport(report, ""line"")", "%s: failed to open temporary report file for writing\n", "setReport");
assert_checkequal(sent(), before);
setProduct(1, 10, [0.2 0.3 0.5], "temperature", 350, "pressure", 1e5);
assert_checkequal(sent(), before + 1);
assert_checkequal(last_field("status"), "0");
rmdir("Report.txt");

// Log messages: up to 2039 characters whole, longer ones cut to 2030 and "...".
logMessage("");
assert_checkequal(last_bytes(), "1200000000");
long = strcat(string(modulo(1:5000, 10)));
for n = [1, 2038, 2039, 2040, 5000]
    logMessage(part(long, 1:n));
    if n <= 2039 then
        assert_checkequal(last_field("message"), """" + part(long, 1:n) + """");
    else
        assert_checkequal(last_field("message"), """" + part(long, 1:2030) + "...""");
        assert_checkequal(length(last_bytes()), 2 * 2038);
    end
end
