// Requests too large for the mailbox are refused before anything is sent; replies that would
// lead outside it are refused without reading there.
exec(fullfile(getenv("QM_SCILAB_TESTS"), "helpers.sce"), -1);
qmInit(3, ["Vapour"; "Liquid"]);
assert_checkequal(getTDependentProperty("flat", 300), [1, 2, 3]);

long = strcat(string(modulo(1:5000, 10)));
before = sent();
too_large = [
    "getTDependentProperty(long, 300)"
    "getCompoundConstant(long)"
    "setParameter(""p"", long)"
    "setReport(long, [""a""; ""b""])"
    "getEquilibriumProperty(""p"", [1 2 3], long, 1, ""b"", 2)"
];
for i = 1:size(too_large, "*")
    check_error(too_large(i), "%s: arguments too large for the unit operation''s mailbox\n", called(too_large(i)));
end
assert_checkfalse(isfile("Report.txt"));
// 600 compounds: 4800 bytes of composition do not fit in 4096.
qmInit(600, "Vapour");
check_error("getSinglePhaseProperty(""p"", ""Vapour"", 1, 2, ones(1, 600))", ..
            "%s: arguments too large for the unit operation''s mailbox\n", "getSinglePhaseProperty");
assert_checkequal(sent(), before);
// A log message never is: it is cut to 2030 characters and "...".
logMessage(long);
assert_checkequal(sent(), before + 1);

// The host answers 3 reals, but 600 of them would run past the end of the mailbox.
check_error("getTDependentProperty(""flat"", 300)", "%s: internal error\n", "getTDependentProperty");
qmInit(3, ["Vapour"; "Liquid"]);
assert_checkequal(getTDependentProperty("flat", 300), [1, 2, 3]);
