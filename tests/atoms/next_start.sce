// The start after a removal noted while the toolbox was loaded: ATOMS removed it before it
// autoloaded anything, its autoloading with it.
assert_checkfalse(isdef("getFeedProp"));
assert_checkfalse(atomsIsInstalled("quillmere"));
assert_checkequal(atomsAutoloadList("user"), []);
