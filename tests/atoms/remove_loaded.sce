// Removing the toolbox from a Scilab that has loaded it (autoloaded at its start): ATOMS only notes
// it, and the toolbox stays installed until Scilab starts next.
assert_checktrue(atomsIsLoaded("quillmere"));
folder = strsubst(atomsGetInstalledPath("quillmere"), "/^SCIHOME/", SCIHOME, "r");
atomsRemove("quillmere", "user", %t);
assert_checktrue(atomsIsInstalled("quillmere"));
assert_checktrue(isfile(fullfile(folder, "functions" + getdynlibext())));
