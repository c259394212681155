// Scilab started without a host (no ID file): registration, the prologue's order, and the
// initialisation error with qmInit's latch. QM_GATEWAY is the folder of the gateway.
exec(fullfile(getenv("QM_SCILAB_TESTS"), "helpers.sce"), -1);
lib = fullfile(getenv("QM_GATEWAY"), "functions" + getdynlibext());

// The entry registers exact names only.
addinter(lib, "QuillmereFunctions", ["getfeedprop", "GETFEEDPROP", "nosuch", "getFeedProp"]);
assert_checkequal([isdef("getfeedprop"), isdef("GETFEEDPROP"), isdef("nosuch"), isdef("getFeedProp")], [%f, %f, %f, %t]);

// The loader loads once and says so when asked again. Scilab without its help browser cannot show
// the help pages: the load names the reference next to the loader instead.
diary("loader.txt");
exec(fullfile(getenv("QM_GATEWAY"), "loader.sce"), -1);
exec(fullfile(getenv("QM_GATEWAY"), "loader.sce"), -1);
diary(0);
loaded = mgetl("loader.txt");
assert_checktrue(grep(loaded, "already loaded") <> []);
assert_checktrue(grep(loaded, "functions loaded from " + fullfile(getenv("QM_GATEWAY"), "functions" + getdynlibext()) + ..
                              "; their reference: " + fullfile(getenv("QM_GATEWAY"), "functions.md")) <> []);

// Every function that talks to the host, called with its number of arguments.
calls = [
    "getFeedProp(1, ""t"")"
    "setProduct(1, 2, 3, ""a"", 4, ""b"", 5)"
    "setReport(""text"", ""line"")"
    "getParameter(""p"")"
    "setParameter(""p"", 1)"
    "logMessage(""m"")"
    "getCompoundConstant(""c"")"
    "getTDependentProperty(""p"", 300)"
    "getPDependentProperty(""p"", 1e5)"
    "getSinglePhaseProperty(""p"", ""Liquid"", 1, 2, 3)"
    "[a, b] = getTwoPhaseProperty(""p"", ""Vapour"", ""Liquid"", 1, 2, 3, 4)"
    "getPropertyUnitOfMeasure(""p"")"
    "getUnitOperationName()"
    "getNumberOfFeeds()"
    "getNumberOfProducts()"
    "[a, b, c, d, e] = getFeedEquilibrium(1)"
    "getEquilibrium(1, ""a"", 2, ""b"", 3)"
    "getEquilibriumProperty(""p"", 1, ""a"", 2, ""b"", 3)"
];
// The initialisation error comes after the argument counts and before the arguments: the calls
// with wrong types above still get it.
for i = 1:size(calls, "*")
    check_error(calls(i), "%s: %s\n", called(calls(i)), "Internal error: Failed to open ID file");
end
assert_checkerror("getNumberOfFeeds(1)", "getNumberOfFeeds: Wrong number of input argument(s): 0 expected.");
assert_checkerror("getFeedProp(1, 2, 3)", "getFeedProp: Wrong number of input argument(s): 2 expected.");
assert_checkerror("[a, b] = getParameter(""p"")", "getParameter: Wrong number of output argument(s): 1 expected.");
assert_checkerror("[a, b, c, d, e, f] = getEquilibrium(1, ""a"", 2, ""b"", 3)", ..
                  "getEquilibrium: Wrong number of output argument(s): 1 to 5 expected.");
assert_checkfalse(isfile("Report.txt"));

// qmInit never talks to the host: it works on a failed channel, and the channel stays failed.
qmInit(3, ["Vapour"; "Liquid"]);
qmInit(int8(2), ["Vapour", "Liquid"]);
qmInit(1, "Vapour");
qmInit(0, []);
check_error("getUnitOperationName()", "%s: %s\n", "getUnitOperationName", "Internal error: Failed to open ID file");
assert_checkerror("qmInit(1)", "qmInit: Wrong number of input argument(s): 2 expected.");
assert_checkerror("[a, b] = qmInit(1, ""x"")", "qmInit: Wrong number of output argument(s): 1 expected.");

// A failed qmInit latches its own message over the channel's, for every function but qmInit,
// and a later good qmInit does not clear it.
check_error("qmInit(2.5, [""a"", ""b""; ""c"", ""d""])", "%s: wrong type for input argument %d: a string vector was expected\n", "qmInit", 2);
for i = 1:size(calls, "*")
    check_error(calls(i), "%s: %s\n", called(calls(i)), "Failed to initialize script DLL");
end
qmInit(3, ["Vapour"; "Liquid"]);
check_error("getNumberOfFeeds()", "%s: %s\n", "getNumberOfFeeds", "Failed to initialize script DLL");

// The readers' messages for qmInit's arguments.
check_errors_local = [
    "qmInit(""3"", ""a"")", "%s: wrong type for input argument %d: an integer was expected\n", "1"
    "qmInit(%t, ""a"")", "%s: wrong type for input argument %d: an integer was expected\n", "1"
    "qmInit(1+%i, ""a"")", "%s: unexpected complex data for input argument %d; integer data expected\n", "1"
    "qmInit([1 2], ""a"")", "%s: expected a scalar for input argument %d\n", "1"
    "qmInit(%nan, ""a"")", "%s: expected an integer value for input argument %d\n", "1"
    "qmInit(1e10, ""a"")", "%s: expected an integer value for input argument %d\n", "1"
    "qmInit(int16([1 2]), ""a"")", "%s: expected a scalar for input argument %d\n", "1"
    "qmInit(1, [1 2])", "%s: wrong type for input argument %d: a string vector was expected\n", "2"
    "qmInit(1, %t)", "%s: wrong type for input argument %d: a string vector was expected\n", "2"
    // N-dimensional arguments never pass for their first page.
    "qmInit(matrix([3 4], 1, 1, 2), ""a"")", "%s: expected a scalar for input argument %d\n", "1"
    "qmInit(int8(matrix([3 4], 1, 1, 1, 2)), ""a"")", "%s: expected a scalar for input argument %d\n", "1"
    "qmInit(uint64(matrix([3 4], 1, 1, 2)), ""a"")", "%s: expected a scalar for input argument %d\n", "1"
    "qmInit(1, matrix([""a"" ""b""], 1, 1, 2))", "%s: wrong type for input argument %d: a string vector was expected\n", "2"
    "qmInit(1, matrix([""a"" ""b"" ""c"" ""d""], 1, 2, 2))", "%s: wrong type for input argument %d: a string vector was expected\n", "2"
    "qmInit(1, matrix([""a"" ""b"" ""c"" ""d""], 2, 1, 2))", "%s: wrong type for input argument %d: a string vector was expected\n", "2"
];
for i = 1:size(check_errors_local, 1)
    check_error(check_errors_local(i, 1), check_errors_local(i, 2), "qmInit", evstr(check_errors_local(i, 3)));
end
