// The unit operation and its streams, the integer and single-string readers, and host errors.
exec(fullfile(getenv("QM_SCILAB_TESTS"), "helpers.sce"), -1);

// Before qmInit N is 0, so every composition is refused with the message that names qmInit.
check_errors(["setProduct(1, 2, [1 2 3], ""a"", 1, ""b"", 2)", "%s: the number of compounds is not set; call qmInit first\n", ""]);

qmInit(3, ["Vapour"; "Liquid"; "Solid"]);

// Results and their types.
assert_checkequal(getUnitOperationName(), "Flash drum V-100");
assert_checkequal(getNumberOfFeeds(), int32(2));
assert_checkequal(getNumberOfProducts(), int32(3));
assert_checkequal(getFeedProp(1, "temperature"), 350);
assert_checkequal(getFeedProp(1, "composition"), [0.2, 0.3, 0.5]);
assert_checkequal(getFeedProp(1, "interaction"), [1, 2, 3; 4, 5, 6; 7, 8, 9]);
assert_checkequal(getFeedProp(1, "negative shape"), [1.5, 2.5, 3.5]);
assert_checkequal(getFeedProp(1, "large shape"), [1, 4, 7; 2, 5, 8; 3, 6, 9]);
assert_checkequal(getFeedProp(1, ""), 42);
assert_checkequal(last_bytes(), "010000000100000000");  // an empty name is one zero byte

// A statement call (no output assigned) still answers, as ans.
getNumberOfFeeds();
assert_checkequal(ans, int32(2));

// The integer reader: all eight precisions and rounding half up, seen in the feed number sent.
feeds = list(int8(-3), int16(-300), int32(-70000), int64(4294967297), uint8(200), uint16(60000), ..
             uint32(4294967295), uint64(4294967298), 7, 2.5, -2.5, -2.6, 2.4, 2147483647, -2147483648);
sent_as = [-3, -300, -70000, 1, 200, 60000, -1, 2, 7, 3, -2, -3, 2, 2147483647, -2147483648];
for i = 1:size(feeds)
    try
        getFeedProp(feeds(i), "temperature");
    catch
    end
    assert_checkequal(last_field("feed number"), msprintf("%d", sent_as(i)));
end

// setProduct: row and column compositions give the same bytes (N = 3).
setProduct(2, 1.5, [0.2, 0.3, 0.5], "temperature", 350, "pressure", 101325);
row = last_bytes();
setProduct(2, 1.5, [0.2; 0.3; 0.5], "temperature", 350, "pressure", 101325);
assert_checkequal(last_bytes(), row);
assert_checkequal(row, "0200000002000000000000000000f83f9a9999999999c93f333333333333d33f000000000000e03f" + ..
                       "0000000000e0754000000000d0bcf84074656d706572617475726500707265737375726500");

// Argument errors, in argument order; none reaches the host.
check_errors([
    "getFeedProp(""1"", ""temperature"")",  "%s: wrong type for input argument %d: an integer was expected\n", "1"
    "getFeedProp(%t, ""temperature"")",     "%s: wrong type for input argument %d: an integer was expected\n", "1"
    "getFeedProp(1+2*%i, ""temperature"")", "%s: unexpected complex data for input argument %d; integer data expected\n", "1"
    "getFeedProp([1 2], ""temperature"")",  "%s: expected a scalar for input argument %d\n", "1"
    "getFeedProp([], ""temperature"")",     "%s: expected a scalar for input argument %d\n", "1"
    "getFeedProp(int8([1 2]), ""t"")",      "%s: expected a scalar for input argument %d\n", "1"
    "getFeedProp(uint64([1; 2]), ""t"")",   "%s: expected a scalar for input argument %d\n", "1"
    "getFeedProp(%nan, ""temperature"")",   "%s: expected an integer value for input argument %d\n", "1"
    "getFeedProp(%inf, ""temperature"")",   "%s: expected an integer value for input argument %d\n", "1"
    "getFeedProp(-%inf, ""temperature"")",  "%s: expected an integer value for input argument %d\n", "1"
    "getFeedProp(2147483647.5, ""t"")",     "%s: expected an integer value for input argument %d\n", "1"
    "getFeedProp(-2147483649, ""t"")",      "%s: expected an integer value for input argument %d\n", "1"
    "getFeedProp(1, 2)",                    "%s: wrong type for input argument %d: a string was expected\n", "2"
    "getFeedProp(1, [""a"", ""b""])",       "%s: expected string for argument %d\n", "2"
    "getFeedProp(1, [])",                   "%s: wrong type for input argument %d: a string was expected\n", "2"
    "setProduct(1.5+%i, 2, [1 2 3], ""a"", 1, ""b"", 2)", "%s: unexpected complex data for input argument %d; integer data expected\n", "1"
    "setProduct(1, int32(2), [1 2 3], ""a"", 1, ""b"", 2)", "%s: unexpected data type for input argument %d\n", "2"
    "setProduct(1, ""2"", [1 2 3], ""a"", 1, ""b"", 2)", "%s: unexpected data type for input argument %d\n", "2"
    "setProduct(1, %t, [1 2 3], ""a"", 1, ""b"", 2)", "%s: unexpected data type for input argument %d\n", "2"
    "setProduct(1, 2*%i, [1 2 3], ""a"", 1, ""b"", 2)", "%s: unexpected complex data for input argument %d; real data expected\n", "2"
    "setProduct(1, [], [1 2 3], ""a"", 1, ""b"", 2)", "%s: expected a scalar for input argument %d\n", "2"
    "setProduct(1, [1 2], [1 2 3], ""a"", 1, ""b"", 2)", "%s: expected a scalar for input argument %d\n", "2"
    "setProduct(1, 2, [], ""a"", 1, ""b"", 2)", "%s: invalid number of values for argument %d\n", "3"
    "setProduct(1, 2, ""abc"", ""a"", 1, ""b"", 2)", "%s: unexpected data type for input argument %d\n", "3"
    "setProduct(1, 2, int32([1 2 3]), ""a"", 1, ""b"", 2)", "%s: unexpected data type for input argument %d\n", "3"
    "setProduct(1, 2, [1 2 3]*%i, ""a"", 1, ""b"", 2)", "%s: unexpected complex data for input argument %d; real data expected\n", "3"
    "setProduct(1, 2, [1 2], ""a"", 1, ""b"", 2)", "%s: invalid number of values for argument %d\n", "3"
    "setProduct(1, 2, [1 2 3 4], ""a"", 1, ""b"", 2)", "%s: invalid number of values for argument %d\n", "3"
    "setProduct(1, 2, eye(3, 3), ""a"", 1, ""b"", 2)", "%s: invalid number of values for argument %d\n", "3"
    "setProduct(1, 2, [1 2 3], 4, 1, ""b"", 2)", "%s: wrong type for input argument %d: a string was expected\n", "4"
    "setProduct(1, 2, [1 2 3], ""a"", ""1"", ""b"", 2)", "%s: unexpected data type for input argument %d\n", "5"
    "setProduct(1, 2, [1 2 3], ""a"", 1, [""b""; ""c""], 2)", "%s: expected string for argument %d\n", "6"
    "setProduct(1, 2, [1 2 3], ""a"", 1, ""b"", [2 3])", "%s: expected a scalar for input argument %d\n", "7"
]);

// Wrong argument counts are Scilab's own errors, before anything is read or sent.
before = sent();
assert_checkerror("getNumberOfFeeds(1)", "getNumberOfFeeds: Wrong number of input argument(s): 0 expected.");
assert_checkerror("getFeedProp(1)", "getFeedProp: Wrong number of input argument(s): 2 expected.");
assert_checkerror("[a, b] = getUnitOperationName()", "getUnitOperationName: Wrong number of output argument(s): 1 expected.");
assert_checkequal(sent(), before);

// Host errors: positive and negative status, empty text; the text alone, without the name.
assert_checkerror("getPropertyUnitOfMeasure(""positive"")", "host says no", 999);
assert_checkerror("getPropertyUnitOfMeasure(""negative"")", "negative status", 999);
assert_checkerror("getPropertyUnitOfMeasure(""empty"")", "", 999);
// A host error leaves nothing behind: the next call works.
assert_checkequal(getPropertyUnitOfMeasure("density"), "kg/m3");
