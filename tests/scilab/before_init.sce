// Calls before qmInit, while the compound count is still 0: a function that sends or receives
// values per compound fails with the message naming qmInit; where its request carries them (or
// every reply does) nothing reaches the host. Functions without them work before qmInit.
exec(fullfile(getenv("QM_SCILAB_TESTS"), "helpers.sce"), -1);
x = [0.2, 0.3, 0.5];  // what a script that forgot qmInit would pass
msg = "%s: the number of compounds is not set; call qmInit first\n";

// No per-compound values: each works and sends its one request.
assert_checkequal(getUnitOperationName(), "Flash drum V-100");
assert_checkequal(sent(), 1);
assert_checkequal(getNumberOfFeeds(), int32(2));
assert_checkequal(getNumberOfProducts(), int32(3));
assert_checkequal(getFeedProp(1, "temperature"), 350);
assert_checkequal(getPropertyUnitOfMeasure("density"), "kg/m3");
assert_checkequal(getParameter("pressure drop"), 0.5);
setParameter("pressure drop", 0.7);
assert_checkequal(getParameter("pressure drop"), 0.7);
setReport("before qmInit", ["a"; "b"]);
logMessage("before qmInit");
assert_checkequal(sent(), 10);

// A composition in the request, or N values in every reply: refused before any argument is read
// (a wrong argument too gets the message that says what to do first), and nothing is sent.
check_errors([
    "setProduct(1, 2, x, ""temperature"", 350, ""pressure"", 101325)", msg, ""
    "setProduct(1, 2, [], ""temperature"", 350, ""pressure"", 101325)", msg, ""
    "setProduct(""1"", 2, x, ""temperature"", 350, ""pressure"", 101325)", msg, ""
    "getCompoundConstant(""molecular weight"")", msg, ""
    "getCompoundConstant(""CAS registry number"")", msg, ""
    "getTDependentProperty(""flat"", 300)", msg, ""
    "getPDependentProperty(""boiling point"", 101325)", msg, ""
    "getSinglePhaseProperty(""density"", ""Liquid"", 1, 2, x)", msg, ""
    "getSinglePhaseProperty(""density"", ""Liquid"", 1, 2, [])", msg, ""
    "getTwoPhaseProperty(""surface tension"", ""Vapour"", ""Liquid"", 1, 2, x, x)", msg, ""
    "[a, b] = getTwoPhaseProperty(""fugacities"", ""Vapour"", ""Liquid"", 1, 2, x, x)", msg, ""
    "getFeedEquilibrium(2)", msg, ""
    "[p, v, c, s1, s2] = getFeedEquilibrium(1)", msg, ""
    "getEquilibrium(x, ""temperature"", 350, ""pressure"", 101325)", msg, ""
    "getEquilibriumProperty(""enthalpy"", x, ""temperature"", 350, ""pressure"", 101325)", msg, ""
]);

// getFeedProp: only the reply tells whether the property has values per compound, so the request
// goes; a reply with them fails the call instead of returning [] as success.
before = sent();
check_error("getFeedProp(1, ""composition"")", msg, "getFeedProp");
check_error("getFeedProp(1, ""interaction"")", msg, "getFeedProp");
check_error("getFeedProp(1, ""negative shape"")", msg, "getFeedProp");
assert_checkequal(sent(), before + 3);
assert_checkequal(getFeedProp(1, ""), 42);

// Once qmInit has given the count, the same calls are answered; a count of 0 is no count.
qmInit(3, ["Vapour"; "Liquid"; "Solid"]);
assert_checkequal(getFeedProp(1, "composition"), x);
assert_checkequal(getTDependentProperty("flat", 300), [7, 8, 9]);
assert_checkequal(getCompoundConstant("molecular weight"), [32.04, 46.07, 18.015]);
assert_checkequal(size(getFeedEquilibrium(2), "*"), 0);
setProduct(1, 2, x, "temperature", 350, "pressure", 101325);
qmInit(0, ["Vapour"; "Liquid"; "Solid"]);
check_errors(["getTDependentProperty(""flat"", 300)", msg, ""]);
check_error("getFeedProp(1, ""composition"")", msg, "getFeedProp");
