// In Scilab with its help browser (under Xvfb): after the loader, `help NAME` opens the page of
// NAME from the gateway's jar, for every function. QM_GATEWAY is the folder of the gateway,
// QM_FUNCTION_NAMES the file of the functions' names, a line each.
failed = [];
try
    gateway = getenv("QM_GATEWAY");
    names = mgetl(getenv("QM_FUNCTION_NAMES"));
    exec(fullfile(gateway, "loader.sce"), -1);
    jimport org.scilab.modules.gui.helpbrowser.ScilabHelpBrowser;
    for k = 1:size(names, "*")
        help(names(k));
        // The browser loads the page by itself: wait up to 60 s for it (Java is slow on a busy machine).
        shown = "nothing";
        for i = 1:240
            browser = ScilabHelpBrowser.getHelpBrowserWithoutCreation();
            if ~isempty(browser) then
                // Before a page is shown the ID is Java's null (not a string) and there is no URL.
                id = browser.getCurrentID();
                if typeof(id) == "string" then
                    url = browser.getCurrentURL();
                    shown = id + " at " + url;
                    if id == names(k) & strindex(url, "/jar/scilab_en_US_help.jar!/") <> [] then
                        shown = "";
                        break;
                    end
                end
            end
            sleep(250);
        end
        if shown <> "" then
            mprintf("help %s: the browser shows %s\n", names(k), shown);
            failed = [failed; names(k)];
        end
    end
catch
    mprintf("%s\n", lasterror());
    exit(2);
end
mprintf("help browser: %d of %d pages opened\n", size(names, "*") - size(failed, "*"), size(names, "*"));
exit(bool2s(failed <> []));
