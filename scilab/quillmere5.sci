// Script-side functions for the Scilab 5 builds of the Quillmere gateway: a Scilab 5 script calls
// the functions of the Scilab 6 gateway by the same names and gets the same results, in the same
// types and shapes. They are built on the Scilab 5 interface functions; loader5.sce hands the
// entries that are wrapped here to addinter under qm names. Only functions of Scilab 5.1 here, and
// no variable named like a Scilab function (Scilab 5 warns "redefining function" at every call).
// Errors of the functions here carry 999, as the Scilab 6 gateway's do.

// Whether the library has the 20th entry, qmLogMessage: its loader hands addinter the row's number
// of entries, 19 for the builds for Scilab 5.1 and 5.2.
function has = qm_log_entry()
  has = exists("qmLogMessage") == 1;
endfunction

// An integer argument read as the Scilab 6 gateway reads one (any integer type, or a real rounded
// half up), as the real that the Scilab 5 entries take; the entries themselves would drop a
// fraction and refuse integer types.
function n = qm_integer(value, caller, position)
  if type(value) == 8 then
    if size(value, "*") <> 1 then
      error(msprintf("%s: expected a scalar for input argument %d", caller, position), 999);
    end
    n = double(value);
    if n >= 2147483648 then
      n = n - 4294967296;  // an unsigned 32-bit value's bits, taken as signed
    end
    return;
  end
  if type(value) <> 1 then
    error(msprintf("%s: wrong type for input argument %d: an integer was expected", caller, position), 999);
  end
  if ~isreal(value) then
    error(msprintf("%s: unexpected complex data for input argument %d; integer data expected", ..
                   caller, position), 999);
  end
  if size(value, "*") <> 1 then
    error(msprintf("%s: expected a scalar for input argument %d", caller, position), 999);
  end
  n = floor(value + 0.5);
endfunction

// The phase labels given to qmInit for the phase numbers of an equilibrium reply, as a column.
function labels = qm_phase_labels_of(numbers, caller)
  global qm_phase_labels;
  if numbers == [] then
    labels = [];
    return;
  end
  // A reply that names a phase the script never labelled cannot be shown.
  if min(numbers) < 1 | max(numbers) > size(qm_phase_labels, "*") then
    error(msprintf("%s: internal error", caller), 999);
  end
  labels = qm_phase_labels(numbers);
endfunction

// The compound count and the phase labels, by which equilibrium results name the phases present.
function qmInit(count, labels)
  qmSetNumComps(qm_integer(count, "qmInit", 1));
  global qm_phase_labels;
  if size(labels, "*") == 0 then
    qm_phase_labels = [];
    return;
  end
  if type(labels) <> 10 | (size(labels, 1) <> 1 & size(labels, 2) <> 1) then
    error("qmInit: wrong type for input argument 2: a string vector was expected", 999);
  end
  qm_phase_labels = labels(:);
endfunction

function value = getFeedProp(feed, property)
  value = qmGetFeedProp(qm_integer(feed, "getFeedProp", 1), property);
endfunction

function setProduct(product, value, composition, name1, value1, name2, value2)
  qmSetProduct(qm_integer(product, "setProduct", 1), value, composition, name1, value1, name2, value2);
endfunction

function count = getNumberOfFeeds()
  count = int32(qmGetNumberOfFeeds());
endfunction

function count = getNumberOfProducts()
  count = int32(qmGetNumberOfProducts());
endfunction

// A per-compound result is a 1 by N row, as in Scilab 6 (the entry gives an N by 1 column).
function value = getSinglePhaseProperty(property, phase, a, b, composition)
  value = qmGetSinglePhaseProperty(property, phase, a, b, composition);
  if size(value, 2) == 1 then
    value = value';
  end
endfunction

// One or two results, each per-compound one a 1 by N row, as in Scilab 6.
function [first, second] = getTwoPhaseProperty(property, phase1, phase2, a, b, composition1, composition2)
  [lhs, rhs] = argn(0);
  if lhs == 1 then
    first = qmGetTwoPhaseProperty(property, phase1, phase2, a, b, composition1, composition2);
  else
    [first, second] = qmGetTwoPhaseProperty(property, phase1, phase2, a, b, composition1, composition2);
    if size(second, 2) == 1 then
      second = second';
    end
  end
  if size(first, 2) == 1 then
    first = first';
  end
endfunction

// The equilibrium of a feed: the labels of the phases present (a column), one value per phase,
// the compositions (a row per phase) and the two scalars of the equilibrium state.
function [phases, values, compositions, first, second] = getFeedEquilibrium(feed)
  [numbers, values, compositions, first, second] = qmFeedEquilibrium(qm_integer(feed, "getFeedEquilibrium", 1));
  phases = qm_phase_labels_of(numbers, "getFeedEquilibrium");
endfunction

// The equilibrium of a composition under two specifications, in the form of getFeedEquilibrium.
function [phases, values, compositions, first, second] = getEquilibrium(composition, name1, value1, name2, value2)
  [numbers, values, compositions, first, second] = qmEquilibrium(composition, name1, value1, name2, value2);
  phases = qm_phase_labels_of(numbers, "getEquilibrium");
endfunction

// A compound constant: a 1 by N row of reals, or an N by 1 column of texts fetched one per call.
function values = getCompoundConstant(name)
  [kind, numbers, count] = qmGetCompConstant(name);
  if kind == 0 then
    values = numbers;
    return;
  end
  values = emptystr(count, 1);
  for i = 1:count
    values(i) = qmGetNextString();
  end
endfunction

// A parameter in the type that the unit operation gives it: real, int32, boolean or text.
function value = getParameter(name)
  [kind, int_value, real_value, text_value] = qmGetParameter(name);
  select kind
  case 0 then
    value = real_value;
  case 1 then
    value = int32(int_value);
  case 2 then
    value = int_value <> 0;
  else
    value = text_value;
  end
endfunction

// Sets a parameter from a real, an integer, a boolean or a text scalar. The type is looked at first,
// as the Scilab 6 gateway does: Scilab 5's size() refuses a list.
function setParameter(name, value)
  select type(value)
  case 1 then
    if ~isreal(value) then
      error("setParameter: unexpected complex data for input argument 2; integer data expected", 999);
    end
    if size(value, "*") <> 1 then
      error("setParameter: expected a scalar for input argument 2", 999);
    end
    qmSetParameter(name, 0, 0, value, "");
  case 8 then
    qmSetParameter(name, 1, qm_integer(value, "setParameter", 2), 0, "");
  case 4 then
    if size(value, "*") <> 1 then
      error("setParameter: expected scalar for argument 2", 999);
    end
    qmSetParameter(name, 2, bool2s(value), 0, "");
  case 10 then
    if size(value, "*") <> 1 then
      error("setParameter: expected string for argument 2", 999);
    end
    qmSetParameter(name, 3, 0, 0, value);
  else
    error("setParameter: wrong type for input argument 2: an integer, real, bool or string value was expected", 999);
  end
endfunction

// Hands over a report: its lines in "Report.txt" (CR LF after each) while the host reads them.
function setReport(text, report_lines)
  if type(report_lines) <> 10 then
    error("setReport: wrong type for input argument 2: a string vector was expected", 999);
  end
  if size(report_lines, 1) <> 1 & size(report_lines, 2) <> 1 then
    error("setReport: expected vector string for argument 2", 999);
  end
  fd = mopen("Report.txt", "wb");
  for i = 1:size(report_lines, "*")
    mputstr(report_lines(i) + ascii([13 10]), fd);
  end
  mclose(fd);
  try
    qmReport(text);
  catch
    [msg, number] = lasterror();
    deletefile("Report.txt");
    error(msg, number);
  end
  deletefile("Report.txt");
endfunction

// A message for the unit operation's log, cut as the Scilab 6 gateway cuts a long one. The builds
// for Scilab 5.1 and 5.2 have no log request: there the message goes to Scilab's console.
function logMessage(msg)
  if type(msg) <> 10 then
    error("logMessage: wrong type for input argument 1: a string was expected", 999);
  end
  if size(msg, "*") <> 1 then
    error("logMessage: expected string for argument 1", 999);
  end
  if length(msg) > 2039 then
    msg = part(msg, 1:2030) + "...";
  end
  if qm_log_entry() then
    qmLogMessage(msg);
  else
    mprintf("%s\n", msg);
  end
endfunction
