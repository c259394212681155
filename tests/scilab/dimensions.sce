// N-dimensional arguments: Scilab 6 hands a gateway only their first two dimensions, so each of
// these would pass for its first page (a valid argument here). Every reader refuses them with its
// message for the wrong size, and nothing reaches the host.
exec(fullfile(getenv("QM_SCILAB_TESTS"), "helpers.sce"), -1);
qmInit(3, ["Vapour"; "Liquid"; "Solid"]);
x = [0.2, 0.3, 0.5];

r112 = matrix([400, 300], 1, 1, 2);
r1112 = matrix([400, 300], 1, 1, 1, 2);
r132 = matrix([x, x], 1, 3, 2);
r312 = matrix([x, x], 3, 1, 2);
b112 = matrix([%t, %f], 1, 1, 2);
s112 = matrix(["Vapour", "Liquid"], 1, 1, 2);
s113 = matrix(["density", "x", "y"], 1, 1, 3);
s122 = matrix(["l1", "l2", "l3", "l4"], 1, 2, 2);
s212 = matrix(["l1", "l2", "l3", "l4"], 2, 1, 2);
assert_checkequal(size(r132), [1, 3, 2]);
assert_checkequal(size(s122), [1, 2, 2]);

scalar = "%s: expected a scalar for input argument %d\n";
string1 = "%s: expected string for argument %d\n";
cases = [
    // the single string reader
    "getParameter(s112)", string1, "1"
    "logMessage(s113)", string1, "1"
    "getPropertyUnitOfMeasure(s113)", string1, "1"
    "getFeedProp(1, s113)", string1, "2"
    "getSinglePhaseProperty(""density"", s112, 1, 2, x)", string1, "2"
    "getTwoPhaseProperty(""K values"", ""Vapour"", s112, 1, 2, x, x)", string1, "3"
    "getEquilibrium(x, ""temperature"", 350, s112, 1)", string1, "4"
    "getEquilibriumProperty(s113, x, ""temperature"", 350, ""pressure"", 1)", string1, "1"
    "setReport(s112, ""line"")", string1, "1"
    "setParameter(s112, 1)", string1, "1"
    // the real scalar reader
    "getTDependentProperty(""vapour pressure"", r112)", scalar, "2"
    "getPDependentProperty(""boiling point"", r1112)", scalar, "2"
    "getSinglePhaseProperty(""density"", ""Vapour"", r112, 2, x)", scalar, "3"
    "getTwoPhaseProperty(""K values"", ""Vapour"", ""Liquid"", 1, r112, x, x)", scalar, "5"
    "getEquilibrium(x, ""temperature"", r112, ""pressure"", 1)", scalar, "3"
    "setProduct(1, r112, x, ""a"", 1, ""b"", 2)", scalar, "2"
    // the integer reader, a double
    "getFeedEquilibrium(r112 / 400)", scalar, "1"
    "getFeedProp(r1112 / 400, ""temperature"")", scalar, "1"
    "setProduct(r112 / 400, 1, x, ""a"", 1, ""b"", 2)", scalar, "1"
    // compositions, by their length messages
    "getSinglePhaseProperty(""density"", ""Vapour"", 1, 2, r132)", "%s: unexpected length of mole fraction array, expected 3 elements\n", ""
    "getTwoPhaseProperty(""K values"", ""Vapour"", ""Liquid"", 1, 2, r312, x)", "%s: unexpected length of mole fraction 1 array, expected 3 elements\n", ""
    "getTwoPhaseProperty(""K values"", ""Vapour"", ""Liquid"", 1, 2, x, r132)", "%s: unexpected length of mole fraction 2 array, expected 3 elements\n", ""
    "getEquilibrium(r132, ""temperature"", 350, ""pressure"", 1)", "%s: invalid number of values for argument %d\n", "1"
    "getEquilibriumProperty(""enthalpy"", r312, ""temperature"", 350, ""pressure"", 1)", "%s: invalid number of values for argument %d\n", "2"
    "setProduct(1, 2, r132, ""a"", 1, ""b"", 2)", "%s: invalid number of values for argument %d\n", "3"
    // setReport's lines
    "setReport(""r"", s122)", "%s: expected vector string for argument 2\n", ""
    "setReport(""r"", s212)", "%s: expected vector string for argument 2\n", ""
    "setReport(""r"", s113)", "%s: expected vector string for argument 2\n", ""
    // setParameter's value, of each type
    "setParameter(""stages"", r112)", "%s: expected a scalar for input argument 2\n", ""
    "setParameter(""stages"", b112)", "%s: expected scalar for argument 2\n", ""
    "setParameter(""stages"", s112)", "%s: expected string for argument 2\n", ""
];
// The integer reader and setParameter with each of the eight integer precisions.
for t = ["int8", "int16", "int32", "int64", "uint8", "uint16", "uint32", "uint64"]
    cases = [cases
        "getFeedEquilibrium(" + t + "(r112 / 400))", scalar, "1"
        "getFeedProp(" + t + "(r1112 / 400), ""temperature"")", scalar, "1"
        "setParameter(""stages"", " + t + "(r112))", "%s: expected a scalar for input argument 2\n", ""];
end
check_errors(cases);
assert_checkfalse(isfile("Report.txt"));

// Scilab drops trailing dimensions of 1 itself, so such arrays arrive as what they are.
assert_checkequal(size(matrix(400, 1, 1, 1)), [1, 1]);
assert_checkequal(size(matrix(["a", "b"], 1, 2, 1, 1)), [1, 2]);
assert_checkequal(getTDependentProperty("vapour pressure", matrix(400, 1, 1, 1)), [3, 4, 5]);
assert_checkequal(getSinglePhaseProperty("density", "Vapour", 1, 2, matrix(x, 1, 3, 1)), [1, 2, 3]);
assert_checkequal(getPropertyUnitOfMeasure(matrix("density", 1, 1, 1)), "kg/m3");
assert_checkequal(getFeedEquilibrium(matrix(int8(1), 1, 1, 1)), ["Solid"; "Vapour"]);
setReport("r", matrix(["a", "b"], 1, 2, 1, 1));
assert_checktrue(strindex(records()($), """report lines"":[""a"",""b""]") <> []);
// A page taken out of an N-dimensional array is an ordinary argument.
assert_checkequal(getTDependentProperty("vapour pressure", r112(:, :, 2)), [1, 2, 3]);
setParameter("stages", int8(r112(1, 1, 1)));
assert_checkequal(last_bytes(), "05000000" + "73746167657300" + "01000000" + "90ffffff");
