// Removing the toolbox: ATOMS forgets it, autoloading included, and its folder goes.
folder = strsubst(atomsGetInstalledPath("quillmere"), "/^SCIHOME/", SCIHOME, "r");
atomsRemove("quillmere", "user");
assert_checkfalse(atomsIsInstalled("quillmere"));
assert_checkequal(atomsAutoloadList("user"), []);
assert_checkfalse(isdir(folder));
