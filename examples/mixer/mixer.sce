// Mixer: every feed goes into product 1. Flows and compositions add up, the product leaves at the
// lowest feed pressure, and the energy balance gives its enthalpy (no heat exchanged).

// In the simulator this loads the gateway from the folder where it is installed; under qmhost the
// gateway is loaded before the script starts, and the line does nothing.
if ~isdef("getFeedProp") then exec("C:\Program Files\Quillmere\scilab6-x64\loader.sce", -1); end

nc = 3;
qmInit(nc, ["Vapour"; "Liquid"]);

unitName = getUnitOperationName();
nFeeds = double(getNumberOfFeeds());

total = 0;
moles = zeros(1, nc);
energy = 0;
pOut = %inf;
for feed = 1:nFeeds
    flow = getFeedProp(feed, "totalFlow");
    total = total + flow;
    moles = moles + flow * getFeedProp(feed, "fraction");
    energy = energy + flow * getFeedProp(feed, "enthalpy");
    pOut = min(pOut, getFeedProp(feed, "pressure"));
end
x = moles / total;
hOut = energy / total;

setProduct(1, total, x, "pressure", pOut, "enthalpy", hOut);

logMessage(msprintf("%s: mixed %d feeds into %.3f %s", unitName, nFeeds, total, ..
                    getPropertyUnitOfMeasure("totalFlow")));

setReport(unitName + " results", ..
          [msprintf("Product flow:     %10.3f %s", total, getPropertyUnitOfMeasure("totalFlow"));
           msprintf("Product pressure: %10.0f %s", pOut, getPropertyUnitOfMeasure("pressure"));
           msprintf("Product enthalpy: %10.1f %s", hOut, getPropertyUnitOfMeasure("enthalpy"));
           "Composition (mole fractions): " + strcat(msprintf("%.4f\n", x'), " ")]);
