// Heater: product 1 is feed 1 heated to a set temperature at the feed's pressure.
if ~isdef("getFeedProp") then exec("C:\Program Files\Quillmere\scilab6-x64\loader.sce", -1); end
qmInit(2, ["Vapour"; "Liquid"]);        // the simulator's number of compounds, its phase labels

F = getFeedProp(1, "totalFlow");        // mol/s
x = getFeedProp(1, "fraction");         // a 1x2 row of mole fractions
P = getFeedProp(1, "pressure");         // Pa
T = getParameter("outlet temperature"); // K

setProduct(1, F, x, "temperature", T, "pressure", P);
logMessage(msprintf("%s: %.3f mol/s heated to %.1f K", getUnitOperationName(), F, T));
