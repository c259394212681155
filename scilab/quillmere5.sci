// Script-side functions for the Scilab 5 builds of the Quillmere gateway: the conveniences of the
// Scilab 6 gateway, built on the Scilab 5 interface functions.

// A compound constant: a 1 by N row of reals, or a 1 by N row of texts fetched one per call.
function values = getCompoundConstant(name)
  [kind, numbers, count] = qmGetCompConstant(name);
  if kind == 0 then
    values = numbers;
    return;
  end
  values = emptystr(1, count);
  for i = 1:count
    values(i) = qmGetNextString();
  end
endfunction

// A parameter in the type that the unit operation gives it: real, int32, boolean or text.
function value = getParameter(name)
  [kind, integer, real, text] = qmGetParameter(name);
  select kind
  case 0 then
    value = real;
  case 1 then
    value = int32(integer);
  case 2 then
    value = integer <> 0;
  else
    value = text;
  end
endfunction

// Sets a parameter from a real, an integer, a boolean or a text scalar.
function setParameter(name, value)
  if size(value, "*") <> 1 then
    error("setParameter: expected a scalar for input argument 2");
  end
  select type(value)
  case 1 then
    if ~isreal(value) then
      error("setParameter: unexpected complex data for input argument 2");
    end
    qmSetParameter(name, 0, 0, value, "");
  case 8 then
    qmSetParameter(name, 1, double(value), 0, "");
  case 4 then
    qmSetParameter(name, 2, bool2s(value), 0, "");
  case 10 then
    qmSetParameter(name, 3, 0, 0, value);
  else
    error("setParameter: wrong type for input argument 2: an integer, real, bool or string value was expected");
  end
endfunction

// Hands over a report: its lines in "Report.txt" (CR LF after each) while the host reads them.
function setReport(text, lines)
  if type(lines) <> 10 then
    error("setReport: wrong type for input argument 2: a string vector was expected");
  end
  if size(lines, 1) <> 1 & size(lines, 2) <> 1 then
    error("setReport: expected vector string for argument 2");
  end
  fd = mopen("Report.txt", "wb");
  for i = 1:size(lines, "*")
    mputstr(lines(i) + ascii([13 10]), fd);
  end
  mclose(fd);
  try
    qmReport(text);
  catch
    deletefile("Report.txt");
    error(lasterror());
  end
  deletefile("Report.txt");
endfunction
