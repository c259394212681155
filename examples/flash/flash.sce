// Flash drum: the feed's own equilibrium splits it into a vapour product (1) and a liquid
// product (2), both at the feed's temperature and at the drum pressure (feed pressure minus the
// pressure drop). The vapour fraction found goes back to the unit operation as a parameter.

// In the simulator this loads the gateway from the folder where it is installed; under qmhost the
// gateway is loaded before the script starts, and the line does nothing.
if ~isdef("getFeedProp") then exec("C:\Program Files\Quillmere\scilab6-x64\loader.sce", -1); end

nc = 2;
phaseLabels = ["Vapour"; "Liquid"];
qmInit(nc, phaseLabels);

flow = getFeedProp(1, "totalFlow");
dp = getParameter("pressure drop");
[phases, fractions, x, T, P] = getFeedEquilibrium(1);
pDrum = P - dp;

for product = 1:2
    k = find(phases == phaseLabels(product));
    if k == [] then
        setProduct(product, 0, getFeedProp(1, "fraction"), "temperature", T, "pressure", pDrum);
    else
        setProduct(product, flow * fractions(k), x(k, :), "temperature", T, "pressure", pDrum);
    end
end

kv = find(phases == "Vapour");
vapourFraction = 0;
if kv <> [] then
    vapourFraction = fractions(kv);
end
setParameter("vapour fraction", vapourFraction);

// A check a process engineer likes to see: Raoult's law K values at the drum temperature.
K = getTDependentProperty("vaporPressure", T) / pDrum;
logMessage(msprintf("%s: vapour fraction %.3f at %.1f K; Raoult K values %s", ..
                    getUnitOperationName(), vapourFraction, T, strcat(msprintf("%.3f\n", K'), " ")));
