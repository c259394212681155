// The real time-out, answered on the terminal by timeout.sh: Retry, then the late reply is
// accepted; Cancel, then the call fails and the report file is gone. The host answers the
// cancelled report late: the next call waits for that reply, drops it and gets its own.
exec(fullfile(getenv("QM_SCILAB_TESTS"), "helpers.sce"), -1);
qmInit(2, ["Vapour"; "Liquid"]);
assert_checkequal(getUnitOperationName(), "Slow unit");
assert_checkerror("setReport(""late"", ""line"")", "Function call canceled on time-out", 999);
assert_checkfalse(isfile("Report.txt"));
assert_checkequal(getNumberOfFeeds(), int32(1));
// Each request answered once, in turn: the late report reply went to no call.
r = records();
assert_checkequal(size(r, "*"), 3);
expected = ["unit-operation name", "report", "number of feeds"];
for i = 1:3
    assert_checktrue(strindex(r(i), """request"":""" + expected(i) + """") <> []);
    assert_checktrue(strindex(r(i), """status"":0") <> []);
end
assert_checktrue(strindex(r(3), """reply"":{""count"":1}") <> []);
