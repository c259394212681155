// Real ATOMS installs each Windows toolbox for the user and removes it again: its DESCRIPTION
// passes ATOMS's reading (every required field, the Scilab releases asked for, the line ends),
// its one folder is found in the archive, and what is installed is the toolbox's folder. The DLL
// is not loaded: this Scilab is not Windows.
version = mgetl(getenv("QM_ATOMS_VERSION_FILE"), 1);
archives = strsplit(getenv("QM_ATOMS_ARCHIVES"), ":");
atomsSetConfig("offLine", "True");
for archive = archives'
    atomsInstall(archive, "user");
    installed = atomsGetInstalled();
    assert_checkequal(installed(:, [1 2 3]), ["quillmere" version "user"]);
    folder = strsubst(atomsGetInstalledPath("quillmere"), "/^SCIHOME/", SCIHOME, "r");
    for name = ["DESCRIPTION" "loader.sce" "unloader.sce" "functions.dll" "functions.md" ..
                "etc/quillmere.start" "etc/quillmere.quit"]
        assert_checktrue(isfile(fullfile(folder, name)));
    end
    assert_checkfalse(atomsIsLoaded("quillmere"));
    // Installed for the user, ATOMS loads it at every start from now on.
    autoloaded = atomsAutoloadList("user");
    assert_checkequal(autoloaded(:, 1), "quillmere");
    atomsRemove("quillmere", "user", %t);
    assert_checkfalse(atomsIsInstalled("quillmere"));
    assert_checkequal(atomsAutoloadList("user"), []);
    assert_checkfalse(isdir(folder));
    mprintf("atoms: %s installed and removed\n", archive);
end
