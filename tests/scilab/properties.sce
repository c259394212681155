// Compound constants, temperature- and pressure-dependent, single- and two-phase properties, units.
exec(fullfile(getenv("QM_SCILAB_TESTS"), "helpers.sce"), -1);
qmInit(3, ["Vapour", "Liquid", "Solid"]);
x = [0.2, 0.3, 0.5];

assert_checkequal(getCompoundConstant("molecular weight"), [32.04, 46.07, 18.015]);
assert_checkequal(getCompoundConstant("CAS registry number"), ["67-56-1"; "64-17-5"; "7732-18-5"]);

assert_checkequal(getTDependentProperty("vapour pressure", 350), [2, 3, 4]);
assert_checkequal(getTDependentProperty("flat", 1e9), [7, 8, 9]);
// Code 7, the real at 4, the name from 12: 16 bytes for "abc" (the host then fails: no such property).
try
    getTDependentProperty("abc", 300);
catch
end
assert_checkequal(last_bytes(), "070000000000000000c0724061626300");
assert_checkequal(getPDependentProperty("boiling point", 101325), [337.7, 351.4, 373.15]);
assert_checkequal(last_field("pressure"), "101325.0");

assert_checkequal(getSinglePhaseProperty("density", "Liquid", 1, 2, x), 850);
assert_checkequal(last_bytes(), "09000000000000000000f03f0000000000000040" + ..
                  "9a9999999999c93f333333333333d33f000000000000e03f64656e73697479004c697175696400");
assert_checkequal(getSinglePhaseProperty("density", "Vapour", 1, 2, x'), [1, 2, 3]);
assert_checkequal(getSinglePhaseProperty("density", "Solid", 1, 2, x), [1, 2, 3; 4, 5, 6; 7, 8, 9]);
assert_checkequal(getSinglePhaseProperty("odd", "Liquid", 1, 2, x), [4, 5, 6]);

// Two-phase results: the reply's order code decides one or two outputs and their shape.
assert_checkequal(getTwoPhaseProperty("surface tension", "Vapour", "Liquid", 1, 2, x, x), 0.02);
assert_checkequal(getTwoPhaseProperty("K values", "Vapour", "Liquid", 1, 2, x, x), [2.5, 1.5, 0.5]);
assert_checkequal(getTwoPhaseProperty("interaction", "Vapour", "Liquid", 1, 2, x, x), [1, 2, 3; 4, 5, 6; 7, 8, 9]);
[a, b] = getTwoPhaseProperty("fugacities", "Vapour", "Liquid", 1, 2, x, x);
assert_checkequal(list(a, b), list([1, 2, 3], [4, 5, 6]));
[a, b] = getTwoPhaseProperty("derivatives", "Vapour", "Liquid", 1, 2, x', x);
assert_checkequal(list(a, b), list([1, 2, 3; 4, 5, 6; 7, 8, 9], [11, 12, 13; 14, 15, 16; 17, 18, 19]));
// The output count is checked after the reply, so the request has reached the host.
before = sent();
assert_checkerror("a = getTwoPhaseProperty(""fugacities"", ""Vapour"", ""Liquid"", 1, 2, x, x)", ..
                  "getTwoPhaseProperty: Wrong number of output argument(s): 2 expected.");
assert_checkerror("[a, b] = getTwoPhaseProperty(""K values"", ""Vapour"", ""Liquid"", 1, 2, x, x)", ..
                  "getTwoPhaseProperty: Wrong number of output argument(s): 1 expected.");
assert_checkequal(sent(), before + 2);
check_error("getTwoPhaseProperty(""unknown order"", ""Vapour"", ""Liquid"", 1, 2, x, x)", "%s: internal error\n", ..
            "getTwoPhaseProperty");

assert_checkequal(getPropertyUnitOfMeasure("density"), "kg/m3");
assert_checkequal(getPropertyUnitOfMeasure("nothing"), "");

check_errors([
    "getCompoundConstant(1)", "%s: wrong type for input argument %d: a string was expected\n", "1"
    "getCompoundConstant([""a"" ""b""])", "%s: expected string for argument %d\n", "1"
    "getTDependentProperty(""vapour pressure"", [300 400])", "%s: expected a scalar for input argument %d\n", "2"
    "getTDependentProperty(""vapour pressure"", ""300"")", "%s: unexpected data type for input argument %d\n", "2"
    "getPDependentProperty(""boiling point"", int32(1))", "%s: unexpected data type for input argument %d\n", "2"
    "getPDependentProperty(""boiling point"", 1+%i)", "%s: unexpected complex data for input argument %d; real data expected\n", "2"
    "getPDependentProperty(%t, 1)", "%s: wrong type for input argument %d: a string was expected\n", "1"
    "getSinglePhaseProperty(""density"", 1, 1, 2, x)", "%s: wrong type for input argument %d: a string was expected\n", "2"
    "getSinglePhaseProperty(""density"", ""Liquid"", [], 2, x)", "%s: expected a scalar for input argument %d\n", "3"
    "getSinglePhaseProperty(""density"", ""Liquid"", 1, ""2"", x)", "%s: unexpected data type for input argument %d\n", "4"
    "getSinglePhaseProperty(""density"", ""Liquid"", 1, 2, ""x"")", "%s: unexpected data type for input argument %d\n", "5"
    "getSinglePhaseProperty(""density"", ""Liquid"", 1, 2, x*%i)", "%s: unexpected complex data for input argument %d; real data expected\n", "5"
    "getTwoPhaseProperty(""K"", ""Vapour"", 3, 1, 2, x, x)", "%s: wrong type for input argument %d: a string was expected\n", "3"
    "getTwoPhaseProperty(""K"", ""Vapour"", ""Liquid"", 1, [2; 3], x, x)", "%s: expected a scalar for input argument %d\n", "5"
    "getTwoPhaseProperty(""K"", ""Vapour"", ""Liquid"", 1, 2, int8(x), x)", "%s: unexpected data type for input argument %d\n", "6"
    "getTwoPhaseProperty(""K"", ""Vapour"", ""Liquid"", 1, 2, x, %t)", "%s: unexpected data type for input argument %d\n", "7"
    "getTwoPhaseProperty(""K"", ""Vapour"", ""Liquid"", 1, 2, x, x*%i)", "%s: unexpected complex data for input argument %d; real data expected\n", "7"
    "getPropertyUnitOfMeasure([""a""; ""b""])", "%s: expected string for argument %d\n", "1"
]);

// The length messages name N, with "element" for one compound and "elements" otherwise.
lengths = [
    "getSinglePhaseProperty(""density"", ""Liquid"", 1, 2, [])", "%s: unexpected length of mole fraction array, expected %d element%c\n"
    "getSinglePhaseProperty(""density"", ""Liquid"", 1, 2, [1 2])", "%s: unexpected length of mole fraction array, expected %d element%c\n"
    "getSinglePhaseProperty(""density"", ""Liquid"", 1, 2, eye(3, 3))", "%s: unexpected length of mole fraction array, expected %d element%c\n"
    "getTwoPhaseProperty(""K"", ""Vapour"", ""Liquid"", 1, 2, [], x)", "%s: unexpected length of mole fraction 1 array, expected %d element%c\n"
    "getTwoPhaseProperty(""K"", ""Vapour"", ""Liquid"", 1, 2, [x x], x)", "%s: unexpected length of mole fraction 1 array, expected %d element%c\n"
    "getTwoPhaseProperty(""K"", ""Vapour"", ""Liquid"", 1, 2, x, [])", "%s: unexpected length of mole fraction 2 array, expected %d element%c\n"
    "getTwoPhaseProperty(""K"", ""Vapour"", ""Liquid"", 1, 2, x, [1 2 3 4])", "%s: unexpected length of mole fraction 2 array, expected %d element%c\n"
];
before = sent();
for i = 1:size(lengths, 1)
    check_error(lengths(i, 1), lengths(i, 2), called(lengths(i, 1)), 3, "s");
end
qmInit(1, "Vapour");
x = 0.5;
for i = 1:size(lengths, 1)
    check_error(lengths(i, 1), lengths(i, 2), called(lengths(i, 1)), 1, " ");
end
assert_checkequal(sent(), before);

// qmInit rounds its count half up: 2.5 gives 3 compounds, 2.4 gives 2.
qmInit(2.5, "Vapour");
check_error("getSinglePhaseProperty(""density"", ""Liquid"", 1, 2, [1 2])", lengths(1, 2), "getSinglePhaseProperty", 3, "s");
qmInit(2.4, "Vapour");
check_error("getSinglePhaseProperty(""density"", ""Liquid"", 1, 2, [1 2 3])", lengths(1, 2), "getSinglePhaseProperty", 2, "s");
assert_checkequal(sent(), before);
