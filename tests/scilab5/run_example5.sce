// Runs an example script unchanged on the Scilab 5 script layer: loader5.sce and quillmere5.sci
// over stand-ins for the Scilab 5 interface functions (standins.sce), each name bound to the
// stand-in of its position in the interface table. QM5_SCILAB_DIR holds the loader of a row
// (cmake/windows/rows.cmake) with QM5_ENTRIES entries: 19 (a Scilab 5.1 or 5.2 build, without
// qmLogMessage) or 20.
exec(getenv("QM5_TESTS") + "/standins.sce", -1);
exec(getenv("QM5_SCILAB_DIR") + "/loader5.sce", -1);
if size(qm5_names, "*") <> evstr(getenv("QM5_ENTRIES")) then
  error(msprintf("loader5.sce handed %d names to addinter", size(qm5_names, "*")));
end
for qm5_i = 1:size(qm5_names, "*")
  execstr(qm5_names(qm5_i) + " = qm5_rows(" + string(qm5_i) + ");");
end
clear qm5_i qm5_rows;
exec(getenv("QM5_EXAMPLE"), -1);
