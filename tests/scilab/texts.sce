// Texts as they travel: Scilab's strings become their UTF-8 bytes, exactly, whichever reader takes
// them (single strings, phase labels, report lines), and a text buffer reused for a shorter text
// holds only that text.
exec(fullfile(getenv("QM_SCILAB_TESTS"), "helpers.sce"), -1);
qmInit(3, ["Vapour"; "Liquid"; "Solid"]);

long = strcat(emptystr(1, 200) + "aé€");  // 600 characters, 1200 bytes
texts = ["", "abc", "é", "€", "😀", "a" + ascii(9) + "b", long, "x"];
utf8 = ["", "616263", "c3a9", "e282ac", "f09f9880", "610962", strcat(emptystr(1, 200) + "61c3a9e282ac"), "78"];
assert_checkequal(length(long), 600);

// logMessage: code 18, the text, its zero byte (the first text buffer).
for i = 1:size(texts, "*")
    logMessage(texts(i));
    assert_checkequal(last_bytes(), "12000000" + utf8(i) + "00");
end
// setParameter: the name in the first buffer, a text value in the second, both shrinking after
// the long one: code 5, name, zero, value type 3, the text, zero.
for i = 1:size(texts, "*")
    try
        setParameter(texts(i), texts(i));
    catch
    end
    assert_checkequal(last_bytes(), "05000000" + utf8(i) + "00" + "03000000" + utf8(i) + "00");
end

// Phase labels come back as they were given: the feed's phases 3 and 1 by their labels.
for i = 1:size(texts, "*")
    qmInit(3, [texts(i); "Liquid"; texts($ + 1 - i)]);
    assert_checkequal(getFeedEquilibrium(1), [texts($ + 1 - i); texts(i)]);
end
qmInit(3, ["Vapour"; "Liquid"; "Solid"]);

// Report lines, as the host read them from the file (its record escapes the tab as JSON does).
setReport("é", texts);
json = strsubst(texts, ascii(9), "\t");
assert_checktrue(strindex(records()($), """report lines"":[""" + strcat(json, """,""") + """]") <> []);
assert_checkequal(last_bytes(), "03000000c3a900");
assert_checkfalse(isfile("Report.txt"));
