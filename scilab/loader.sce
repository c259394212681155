// Loads the Quillmere gateway into Scilab 6: the library `functions` lying next to this file, and
// its help (jar/ next to this file), so that `help getFeedProp` finds the function's page. Where
// Scilab cannot show that page (no jar, or Scilab without its help browser: scilab-cli, qmhost),
// the line that reports the load names the reference next to this file instead.
// Usage: exec loader.sce

mode(-1);

if isdef("qmInit") then
    mprintf("Quillmere gateway: already loaded, not loading it again.\n");
else
    quillmere_dir = get_absolute_file_path("loader.sce");
    quillmere_lib = fullfile(quillmere_dir, "functions" + getdynlibext());
    quillmere_names = ["qmInit", "getFeedProp", "setProduct", "setReport", "getParameter", ..
                       "setParameter", "logMessage", "getCompoundConstant", "getTDependentProperty", ..
                       "getPDependentProperty", "getSinglePhaseProperty", "getTwoPhaseProperty", ..
                       "getPropertyUnitOfMeasure", "getUnitOperationName", "getNumberOfFeeds", ..
                       "getNumberOfProducts", "getFeedEquilibrium", "getEquilibrium", ..
                       "getEquilibriumProperty"];
    // Scilab's own linking messages would only repeat the line below.
    quillmere_verbose = ilib_verbose();
    ilib_verbose(0);
    addinter(quillmere_lib, "QuillmereFunctions", quillmere_names);
    ilib_verbose(quillmere_verbose);
    quillmere_jar = isfile(fullfile(quillmere_dir, "jar", "scilab_en_US_help.jar"));
    quillmere_reference = fullfile(quillmere_dir, "functions.md");
    if (~quillmere_jar | getscilabmode() == "NWNI") & isfile(quillmere_reference) then
        mprintf("Quillmere gateway: %d functions loaded from %s; their reference: %s\n", ..
                size(quillmere_names, "*"), quillmere_lib, quillmere_reference);
    else
        mprintf("Quillmere gateway: %d functions loaded from %s\n", size(quillmere_names, "*"), quillmere_lib);
    end
    if quillmere_jar then
        add_help_chapter("Quillmere gateway", fullfile(quillmere_dir, "jar"), %f);
    end
    clear quillmere_dir quillmere_lib quillmere_names quillmere_verbose quillmere_jar quillmere_reference;
end
