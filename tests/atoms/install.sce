// Installs the toolbox for the user from its archive and loads it: the gateway's functions are
// there, a call without a host fails as documented, its help chapter is registered on the
// toolbox's jar when the toolbox has one. Then asks for it to be loaded at every start.
// Writes SCIHOME and the toolbox's folder for atoms.sh.
work = getenv("QM_ATOMS_WORK");
tests = getenv("QM_ATOMS_TESTS");
names = mgetl(getenv("QM_FUNCTION_NAMES"));
assert_checkequal(size(names, "*"), 19);
version = mgetl(fullfile(tests, "..", "..", "VERSION"), 1);

// Offline, as ATOMS must be told to be (its configuration, in SCIHOME/.atoms): else it first
// looks its repositories up on the network.
atomsSetConfig("offLine", "True");
atomsInstall(getenv("QM_ATOMS_ARCHIVE"), "user");
installed = atomsGetInstalled();
assert_checkequal(installed(:, 1:3), ["quillmere" version "user"]);
// ATOMS gives the folder from "SCIHOME" on.
folder = strsubst(atomsGetInstalledPath("quillmere"), "/^SCIHOME/", SCIHOME, "r");
mputl(SCIHOME, fullfile(work, "scihome.txt"));
mputl(folder, fullfile(work, "installed.txt"));

// Installing loads nothing; atomsLoad does, through the toolbox's loader.
assert_checkfalse(isdef("getFeedProp"));
global %helps;
before = size(%helps, 1);
atomsLoad("quillmere");
for name = names'
    assert_checktrue(isdef(name));
end
// No host started this Scilab: there is no ID file in its working directory.
assert_checkfalse(execstr("getUnitOperationName()", "errcatch") == 0);
assert_checkequal(lasterror(), "getUnitOperationName: Internal error: Failed to open ID file");

jar = fullfile(folder, "jar", "scilab_en_US_help.jar");
if isfile(jar) then
    assert_checkequal(size(%helps, 1), before + 1);
    assert_checkequal(%helps($, :), [fullfile(folder, "jar"), "Quillmere gateway"]);
else
    assert_checkequal(size(%helps, 1), before);
end
mputl(string(isfile(jar)), fullfile(work, "jar.txt"));

// Loaded once: loading again registers nothing more.
atomsLoad("quillmere");
assert_checkequal(size(%helps, 1), before + bool2s(isfile(jar)));

atomsAutoloadAdd("quillmere", "user");
