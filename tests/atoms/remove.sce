// Removing the toolbox: ATOMS forgets it, autoloading included, its folder goes, and (asked with
// %t) the copy of the archive that ATOMS kept.
folder = strsubst(atomsGetInstalledPath("quillmere"), "/^SCIHOME/", SCIHOME, "r");
atomsRemove("quillmere", "user", %t);
assert_checkfalse(atomsIsInstalled("quillmere"));
assert_checkequal(atomsAutoloadList("user"), []);
assert_checkfalse(isdir(folder));
