// The Scilab side of build/bench/calls: loops timed in one Scilab process, printed as
// "qmbench KEY VALUE" lines (us per call, or allocations per call). QMBENCH_MODE says which host
// this Scilab talks to: "qmhost" (case bench.json), "instant" (calls-host: the N sweep and the
// allocations) or "instant10" (calls-host, N = 10 only).
names = ["benchTrivial", "benchSemTrip", "benchN", "benchAllocations"];
addinter(getenv("QMBENCH_GATEWAY"), "BenchGateway", names);
n = evstr(getenv("QMBENCH_CALLS"));
labels = ["Vapour"; "Liquid"];

function put(key, value)
    mprintf("qmbench %s %.4f\n", key, value);
endfunction

if getenv("QMBENCH_MODE") == "qmhost" then
    qmInit(10, labels);
    benchN(10);
    assert_checkequal(getTDependentProperty("flat", 300), benchTrivial("flat", 300));
    for i = 1:1000
        v = getTDependentProperty("flat", 300); v = benchSemTrip("flat", 300);
    end
    tic(); for i = 1:n, v = getTDependentProperty("flat", 300); end; t = toc();
    put("qmhost", t * 1e6 / n);
    tic(); for i = 1:n, v = benchSemTrip("flat", 300); end; t = toc();
    put("semtrip", t * 1e6 / n);
    tic(); for i = 1:n, v = benchTrivial("flat", 300); end; t = toc();
    put("trivial", t * 1e6 / n);
else
    sizes = [10 100 1000 10000];
    if getenv("QMBENCH_MODE") == "instant10" then sizes = 10; end
    for N = sizes
        qmInit(N, labels);
        benchN(N);
        p = "n" + string(N);
        assert_checkequal(getTDependentProperty(p, 300), benchTrivial(p, 300));
        m = n;
        if N == 10000 then m = max(100, floor(n / 10)); end
        for i = 1:min(m, 1000), v = getTDependentProperty(p, 300); end
        tic(); for i = 1:m, v = getTDependentProperty(p, 300); end; t = toc();
        put("instant_" + string(N), t * 1e6 / m);
        tic(); for i = 1:m, v = benchTrivial(p, 300); end; t = toc();
        put("trivial_" + string(N), t * 1e6 / m);
    end
end
// Heap allocations in the whole Scilab process while each loop runs (the shim is preloaded).
if getenv("QMBENCH_MODE") == "instant" then
    qmInit(10, labels);
    benchN(10);
    m = 1000;
    a0 = benchAllocations();
    for i = 1:m, v = getTDependentProperty("n10", 300); end
    a1 = benchAllocations();
    for i = 1:m, v = benchTrivial("n10", 300); end
    a2 = benchAllocations();
    if a0 >= 0 then
        put("allocs_call", (a1 - a0) / m);
        put("allocs_trivial", (a2 - a1) / m);
    end
end
