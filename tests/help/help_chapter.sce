// The loader registers the gateway's help chapter once, on the jar folder next to it, and loads
// the functions that the pages describe. QM_GATEWAY is the folder of the gateway and its loader,
// QM_FUNCTION_NAMES the file of the functions' names, a line each.
gateway = getenv("QM_GATEWAY");
names = mgetl(getenv("QM_FUNCTION_NAMES"));
global %helps;
before = size(%helps, 1);
exec(fullfile(gateway, "loader.sce"), -1);
exec(fullfile(gateway, "loader.sce"), -1);   // a second load registers nothing more
assert_checkequal(size(%helps, 1), before + 1);
assert_checkequal(%helps($, 2), "Quillmere gateway");
assert_checkequal(%helps($, 1), fullfile(gateway, "jar"));
for name = names'
    assert_checktrue(isdef(name));
end
