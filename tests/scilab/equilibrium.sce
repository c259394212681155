// Equilibria: outputs by count, phases by their labels, the k x N compositions.
exec(fullfile(getenv("QM_SCILAB_TESTS"), "helpers.sce"), -1);
qmInit(3, ["Vapour"; "Liquid"; "Solid"]);
x = [0.2, 0.3, 0.5];

// Phases 3 and 1: labels in the reply's order; row i of the compositions is phase i.
[labels, values, compositions, t, p] = getFeedEquilibrium(1);
assert_checkequal(labels, ["Solid"; "Vapour"]);
assert_checkequal(values, [0.3; 0.7]);
assert_checkequal(compositions, [0.1, 0.2, 0.7; 0.5, 0.3, 0.2]);
assert_checkequal([t, p], [350, 101325]);
// Only as many outputs as asked.
assert_checkequal(getFeedEquilibrium(int8(1)), ["Solid"; "Vapour"]);
[labels, values] = getFeedEquilibrium(1);
assert_checkequal(values, [0.3; 0.7]);
[labels, values, compositions, t] = getFeedEquilibrium(1);
assert_checkequal(t, 350);
// No phase present.
[labels, values, compositions, t, p] = getFeedEquilibrium(2);
assert_checkequal(list(size(labels, "*"), size(values, "*"), size(compositions, "*"), t, p), list(0, 0, 0, 300, 2e5));
assert_checkerror("[a, b, c, d, e, f] = getFeedEquilibrium(1)", ..
                  "getFeedEquilibrium: Wrong number of output argument(s): 1 to 5 expected.");

[labels, values, compositions, t, p] = getEquilibrium(x, "temperature", 350, "pressure", 101325);
assert_checkequal(list(labels, values, compositions, t, p), list("Liquid", 1, x, 360.5, 101325));
assert_checkequal(last_bytes(), "100000009a9999999999c93f333333333333d33f000000000000e03f0000000000e07540" + ..
                  "00000000d0bcf84074656d7065726174757265007072657373757265" + "00");
assert_checkequal(getEquilibrium(x', "temperature", 350, "pressure", 101325), "Liquid");
assert_checkequal(getEquilibriumProperty("enthalpy", x, "temperature", 350, "pressure", 101325), -2.41e4);
assert_checkequal(last_field("property name"), """enthalpy""");

// A reply naming a phase that the script never labelled is refused whole.
before = sent();
check_error("getFeedEquilibrium(3)", "%s: internal error\n", "getFeedEquilibrium");
check_error("[l, v] = getFeedEquilibrium(4)", "%s: internal error\n", "getFeedEquilibrium");
assert_checkequal(sent(), before + 2);
// With no labels at all (qmInit given []), any phase is unknown; no phase at all is fine.
qmInit(3, []);
check_error("getFeedEquilibrium(1)", "%s: internal error\n", "getFeedEquilibrium");
assert_checkequal(size(getFeedEquilibrium(2), "*"), 0);
qmInit(3, ["Vapour", "Liquid", "Solid"]);

check_errors([
    "getFeedEquilibrium(""1"")", "%s: wrong type for input argument %d: an integer was expected\n", "1"
    "getFeedEquilibrium(%nan)", "%s: expected an integer value for input argument %d\n", "1"
    "getEquilibrium([], ""temperature"", 350, ""pressure"", 1)", "%s: invalid number of values for argument %d\n", "1"
    "getEquilibrium(""x"", ""temperature"", 350, ""pressure"", 1)", "%s: unexpected data type for input argument %d\n", "1"
    "getEquilibrium(x*%i, ""temperature"", 350, ""pressure"", 1)", "%s: unexpected complex data for input argument %d; real data expected\n", "1"
    "getEquilibrium([x; x], ""temperature"", 350, ""pressure"", 1)", "%s: invalid number of values for argument %d\n", "1"
    "getEquilibrium(x, 1, 350, ""pressure"", 1)", "%s: wrong type for input argument %d: a string was expected\n", "2"
    "getEquilibrium(x, ""temperature"", [1 2], ""pressure"", 1)", "%s: expected a scalar for input argument %d\n", "3"
    "getEquilibrium(x, ""temperature"", 350, [""a"" ""b""], 1)", "%s: expected string for argument %d\n", "4"
    "getEquilibrium(x, ""temperature"", 350, ""pressure"", %t)", "%s: unexpected data type for input argument %d\n", "5"
    "getEquilibriumProperty(1, x, ""temperature"", 350, ""pressure"", 1)", "%s: wrong type for input argument %d: a string was expected\n", "1"
    "getEquilibriumProperty(""h"", [], ""temperature"", 350, ""pressure"", 1)", "%s: invalid number of values for argument %d\n", "2"
    "getEquilibriumProperty(""h"", [x 1], ""temperature"", 350, ""pressure"", 1)", "%s: invalid number of values for argument %d\n", "2"
    "getEquilibriumProperty(""h"", %t, ""temperature"", 350, ""pressure"", 1)", "%s: unexpected data type for input argument %d\n", "2"
    "getEquilibriumProperty(""h"", x*%i, ""temperature"", 350, ""pressure"", 1)", "%s: unexpected complex data for input argument %d; real data expected\n", "2"
    "getEquilibriumProperty(""h"", x, 3, 350, ""pressure"", 1)", "%s: wrong type for input argument %d: a string was expected\n", "3"
    "getEquilibriumProperty(""h"", x, ""temperature"", ""350"", ""pressure"", 1)", "%s: unexpected data type for input argument %d\n", "4"
    "getEquilibriumProperty(""h"", x, ""temperature"", 350, 5, 1)", "%s: wrong type for input argument %d: a string was expected\n", "5"
    "getEquilibriumProperty(""h"", x, ""temperature"", 350, ""pressure"", [1 2])", "%s: expected a scalar for input argument %d\n", "6"
]);
