// Builds the help jar from the pages (build_jar.sh runs it, headless and bounded):
//   scilab-adv-cli -nouserstartup -nb -quit -f build_jar.sce -args PAGES JAR
// Exits 1 when Scilab's help builder fails or leaves no jar where it was expected.
args = sciargs();
at = find(args == "-args");
pages = args(at + 1);
jar = args(at + 2);
try
  built = xmltojar(pages, "Quillmere gateway", "en_US");
catch
  mprintf("%s\n", lasterror());
  exit(1);
end
if ~isfile(jar) then
  mprintf("help: the help builder wrote %s, not %s\n", strcat(string(built), " "), jar);
  exit(1);
end
exit(0);
