// ATOMS runs this file when Scilab quits with the toolbox loaded.
exec(fullfile(get_absolute_file_path("unloader.sce"), "etc", "quillmere.quit"), -1);
