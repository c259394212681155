// The cost of one getTDependentProperty call (N = 10) against qmhost, next to Scilab's own loop
// overhead and a trivial builtin in the same process. Prints figures; checks only the result.
qmInit(10, ["Vapour"; "Liquid"]);
n = 100000;
assert_checkequal(getTDependentProperty("flat", 300), 1:10);

tic();
for i = 1:n
end
empty = toc();

tic();
for i = 1:n
    v = abs(300);
end
builtin = toc();

tic();
for i = 1:n
    v = getTDependentProperty("flat", 300);
end
gateway = toc();

us = 1e6 / n;
mprintf("%d iterations each\n", n);
mprintf("  empty loop                         %8.2f us per iteration\n", empty * us);
mprintf("  v = abs(300)                       %8.2f us per call\n", builtin * us);
mprintf("  v = getTDependentProperty(p, 300)  %8.2f us per call (N = 10, round trip to qmhost)\n", gateway * us);
mprintf("  gateway call minus builtin call    %8.2f us\n", (gateway - builtin) * us);
