// Loads the Scilab 5 build of the Quillmere gateway: the script-side functions of quillmere5.sci,
// then the library next to this file, handed to addinter with its interface routine qmfuncs_ and
// one name per entry, in the order of its interface table (a name's position is the entry Scilab
// calls).
//
// Entries whose results quillmere5.sci turns into those of the Scilab 6 gateway (counts as int32,
// per-compound rows, phase labels, integer arguments of any type) go by qm names; quillmere5.sci
// defines the Scilab 6 names over them. The builds for Scilab 5.1 and 5.2 have 19 entries, those
// for 5.3 and later a 20th, qmLogMessage (qm_log_entry tells which).

qm_dir = get_absolute_file_path("loader5.sce");
// Only functions of Scilab 5.1 here and in quillmere5.sci (isfile, for one, came in 5.2).
exec(qm_dir + "quillmere5.sci", -1);
qm_names = ["qmSetNumComps", "qmGetFeedProp", "qmSetProduct", "qmReport", "qmGetParameter", ..
            "qmSetParameter", "qmGetNextString", "qmGetCompConstant", "getTDependentProperty", ..
            "getPDependentProperty", "qmGetSinglePhaseProperty", "qmGetTwoPhaseProperty", ..
            "getPropertyUnitOfMeasure", "getUnitOperationName", "qmGetNumberOfFeeds", ..
            "qmGetNumberOfProducts", "qmFeedEquilibrium", "qmEquilibrium", "getEquilibriumProperty"];
if qm_log_entry() then
  qm_names = [qm_names, "qmLogMessage"];
end
addinter(qm_dir + "functions" + getdynlibext(), "qmfuncs", qm_names);
clear qm_dir qm_names;
