// Loads the Scilab 5 build of the Quillmere gateway: hands the library next to this file, its
// interface routine qmfuncs_ and the function names, in the order of its interface table, to
// addinter; then the script-side functions of quillmere5.sci.
//
// The builds for Scilab 5.1 and 5.2 have 19 entries, those for 5.3 and later a 20th, qmLogMessage.
// A build loads only into the Scilab release it was made for (the Scilab libraries it imports
// from differ between releases), so the running release tells which table the library has.

qm_dir = get_absolute_file_path("loader5.sce");
qm_names = ["qmSetNumComps", "getFeedProp", "setProduct", "qmReport", "qmGetParameter", ..
            "qmSetParameter", "qmGetNextString", "qmGetCompConstant", "getTDependentProperty", ..
            "getPDependentProperty", "getSinglePhaseProperty", "getTwoPhaseProperty", ..
            "getPropertyUnitOfMeasure", "getUnitOperationName", "getNumberOfFeeds", ..
            "getNumberOfProducts", "qmFeedEquilibrium", "qmEquilibrium", "getEquilibriumProperty"];
qm_release = part(getversion(), 1:10);
if qm_release <> "scilab-5.1" & qm_release <> "scilab-5.2" then
  qm_names = [qm_names, "qmLogMessage"];
end
addinter(qm_dir + "functions" + getdynlibext(), "qmfuncs", qm_names);
// Only functions of Scilab 5.1 here and in quillmere5.sci (isfile, for one, came in 5.2).
if fileinfo(qm_dir + "quillmere5.sci") <> [] then
  exec(qm_dir + "quillmere5.sci", -1);
end
clear qm_dir qm_names qm_release;
