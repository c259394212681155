// A new Scilab, for the user who asked for the toolbox at every start: the functions are there
// before the script runs, and a script's own loading line does nothing (its path need not exist).
tests = getenv("QM_ATOMS_TESTS");
names = mgetl(getenv("QM_FUNCTION_NAMES"));
assert_checktrue(atomsIsLoaded("quillmere"));
for name = names'
    assert_checktrue(isdef(name));
end
script = mgetl(fullfile(tests, "..", "..", "examples", "mixer", "mixer.sce"));
line = script(grep(script, "if ~isdef(""getFeedProp"")"));
assert_checkequal(size(line, "*"), 1);
assert_checkequal(execstr(line, "errcatch"), 0);

// What ATOMS runs when Scilab quits with the toolbox loaded: the toolbox's unloader, which takes
// the help chapter away again (where the toolbox has a jar) without an error.
global %helps;
folder = strsubst(atomsGetInstalledPath("quillmere"), "/^SCIHOME/", SCIHOME, "r");
chapter = [fullfile(folder, "jar"), "Quillmere gateway"];
assert_checkequal(or(%helps(:, 1) == chapter(1)), isfile(fullfile(chapter(1), "scilab_en_US_help.jar")));
assert_checktrue(atomsQuit());
assert_checkfalse(or(%helps(:, 2) == chapter(2)));
