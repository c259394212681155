// Stand-ins for the Scilab 5 interface functions, written in Scilab 6 over the real Scilab 6
// gateway, so that every call is a real request to the host. Each answers as its Scilab 5 entry
// does: integer arguments only as real scalars (a fraction dropped), counts and phase numbers back
// as reals, one-phase per-compound results as columns, the texts of a compound constant one call at
// a time, a report's lines read from "Report.txt". qm5_rows holds them in interface-table order;
// addinter below gives them the names that loader5.sce hands it, by position.

// The real functions, kept before quillmere5.sci takes their names.
global qm6;
qm6 = struct("qmInit", qmInit, "getFeedProp", getFeedProp, "setProduct", setProduct, ..
             "setReport", setReport, "getParameter", getParameter, "setParameter", setParameter, ..
             "logMessage", logMessage, "getCompoundConstant", getCompoundConstant, ..
             "getTDependentProperty", getTDependentProperty, "getPDependentProperty", getPDependentProperty, ..
             "getSinglePhaseProperty", getSinglePhaseProperty, "getTwoPhaseProperty", getTwoPhaseProperty, ..
             "getPropertyUnitOfMeasure", getPropertyUnitOfMeasure, "getUnitOperationName", getUnitOperationName, ..
             "getNumberOfFeeds", getNumberOfFeeds, "getNumberOfProducts", getNumberOfProducts, ..
             "getFeedEquilibrium", getFeedEquilibrium, "getEquilibrium", getEquilibrium, ..
             "getEquilibriumProperty", getEquilibriumProperty);

function n = qm5_integer(value)
  if type(value) <> 1 | size(value, "*") <> 1 | ~isreal(value) then
    error("Scilab 5 stand-in: an integer argument must be a real scalar");
  end
  n = fix(value);
endfunction

// The labels "1", "2", ... make the Scilab 6 gateway's phase labels the reply's phase numbers.
function qm5_set_num_comps(count)
  global qm6;
  qm6.qmInit(qm5_integer(count), string((1:9)'));
endfunction

function value = qm5_feed_prop(feed, property)
  global qm6;
  value = qm6.getFeedProp(qm5_integer(feed), property);
endfunction

function qm5_set_product(product, value, composition, name1, value1, name2, value2)
  global qm6;
  qm6.setProduct(qm5_integer(product), value, composition, name1, value1, name2, value2);
endfunction

// The lines are those the script wrote, each ended by CR LF.
function qm5_report(text)
  global qm6;
  fd = mopen("Report.txt", "rb");
  bytes = mget(1000000, "uc", fd);
  mclose(fd);
  ends = find(bytes == 10);
  if ends == [] | ends($) <> size(bytes, "*") | or(bytes(ends - 1) <> 13) then
    error("Scilab 5 stand-in: Report.txt has a line not ended by CR LF");
  end
  qm6.setReport(text, mgetl("Report.txt"));
endfunction

function [kind, integer, real, text] = qm5_get_parameter(name)
  global qm6;
  value = qm6.getParameter(name);
  kind = 0; integer = 0; real = 0; text = "";
  select type(value)
  case 1 then
    real = value;
  case 8 then
    kind = 1; integer = double(value);
  case 4 then
    kind = 2; integer = bool2s(value);
  else
    kind = 3; text = value;
  end
endfunction

function qm5_set_parameter(name, kind, integer, real, text)
  global qm6;
  select qm5_integer(kind)
  case 0 then
    qm6.setParameter(name, real);
  case 1 then
    qm6.setParameter(name, int32(qm5_integer(integer)));
  case 2 then
    qm6.setParameter(name, qm5_integer(integer) <> 0);
  case 3 then
    if length(text) > 512 then
      error("Value too large to transfer (max 512 characters)");
    end
    qm6.setParameter(name, text);
  end
endfunction

global qm5_strings;
function text = qm5_next_string()
  global qm5_strings;
  text = qm5_strings(1);
  qm5_strings(1) = [];
endfunction

function [kind, numbers, count] = qm5_comp_constant(name)
  global qm6 qm5_strings;
  value = qm6.getCompoundConstant(name);
  if type(value) == 10 then
    kind = 1; numbers = zeros(1, 0); count = size(value, "*");
    qm5_strings = value;
  else
    kind = 0; numbers = value; count = 0;
  end
endfunction

function value = qm5_t_dependent(property, t)
  global qm6;
  value = qm6.getTDependentProperty(property, t);
endfunction

function value = qm5_p_dependent(property, p)
  global qm6;
  value = qm6.getPDependentProperty(property, p);
endfunction

function value = qm5_column(value)
  if size(value, 1) == 1 & size(value, 2) > 1 then
    value = value';
  end
endfunction

function value = qm5_single_phase(property, phase, a, b, composition)
  global qm6;
  value = qm5_column(qm6.getSinglePhaseProperty(property, phase, a, b, composition));
endfunction

function [first, second] = qm5_two_phase(property, phase1, phase2, a, b, composition1, composition2)
  global qm6;
  [lhs, rhs] = argn(0);
  if lhs == 1 then
    first = qm5_column(qm6.getTwoPhaseProperty(property, phase1, phase2, a, b, composition1, composition2));
  else
    [first, second] = qm6.getTwoPhaseProperty(property, phase1, phase2, a, b, composition1, composition2);
    first = qm5_column(first);
    second = qm5_column(second);
  end
endfunction

function unit = qm5_unit(property)
  global qm6;
  unit = qm6.getPropertyUnitOfMeasure(property);
endfunction

function name = qm5_unit_name()
  global qm6;
  name = qm6.getUnitOperationName();
endfunction

function n = qm5_feeds()
  global qm6;
  n = double(qm6.getNumberOfFeeds());
endfunction

function n = qm5_products()
  global qm6;
  n = double(qm6.getNumberOfProducts());
endfunction

function [numbers, values, compositions, first, second] = qm5_feed_equilibrium(feed)
  global qm6;
  [labels, values, compositions, first, second] = qm6.getFeedEquilibrium(qm5_integer(feed));
  numbers = evstr(labels);
endfunction

function [numbers, values, compositions, first, second] = qm5_equilibrium(composition, name1, value1, name2, value2)
  global qm6;
  [labels, values, compositions, first, second] = qm6.getEquilibrium(composition, name1, value1, name2, value2);
  numbers = evstr(labels);
endfunction

function value = qm5_equilibrium_property(property, composition, name1, value1, name2, value2)
  global qm6;
  value = qm6.getEquilibriumProperty(property, composition, name1, value1, name2, value2);
endfunction

function qm5_log_message(text)
  global qm6;
  qm6.logMessage(text);
endfunction

qm5_rows = list(qm5_set_num_comps, qm5_feed_prop, qm5_set_product, qm5_report, qm5_get_parameter, ..
                qm5_set_parameter, qm5_next_string, qm5_comp_constant, qm5_t_dependent, qm5_p_dependent, ..
                qm5_single_phase, qm5_two_phase, qm5_unit, qm5_unit_name, qm5_feeds, qm5_products, ..
                qm5_feed_equilibrium, qm5_equilibrium, qm5_equilibrium_property, qm5_log_message);

// Scilab 5's interface loader, as far as loader5.sce uses it: each name becomes the stand-in of its
// position in the interface table, in the scope of the loader's caller, as addinter's names are.
global qm5_names;
function addinter(library, routine, names)
  global qm5_names;
  if routine <> "qmfuncs" then
    error("Scilab 5 stand-in: interface routine " + routine + ", not qmfuncs");
  end
  if size(names, "*") > size(qm5_rows) then
    error(msprintf("Scilab 5 stand-in: %d names for an interface table of %d", size(names, "*"), size(qm5_rows)));
  end
  qm5_names = names;
  execstr("[" + strcat(names, ",") + "] = resume(qm5_rows(1:" + string(size(names, "*")) + "));");
endfunction
