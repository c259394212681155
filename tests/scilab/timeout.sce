// The real time-out, answered on the terminal by timeout.sh: Retry, then the late reply is
// accepted; Cancel, then the call fails and the report file is gone.
exec(fullfile(getenv("QM_SCILAB_TESTS"), "helpers.sce"), -1);
qmInit(2, ["Vapour"; "Liquid"]);
assert_checkequal(getUnitOperationName(), "Slow unit");
assert_checkerror("setReport(""late"", ""line"")", "Function call canceled on time-out", 999);
assert_checkfalse(isfile("Report.txt"));
