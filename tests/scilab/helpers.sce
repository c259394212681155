// Shared by the end-to-end scripts. QM_RECORD (set by run_case.sh) names the host's traffic record.

// instr must fail with error 999 and the message msprintf(fmt, args): a gateway message is a
// format whose first %s is the called name. Scilab drops the message's final line feed.
function check_error(instr, fmt, varargin)
    msg = msprintf(fmt, varargin(:));
    if part(msg, length(msg)) == ascii(10) then
        msg = part(msg, 1:length(msg) - 1);
    end
    assert_checkerror(instr, msg, 999);
endfunction

// The called name of an instruction: the name before its first parenthesis.
function name = called(instr)
    name = part(instr, 1:strindex(instr, "(")(1) - 1);
    eq = strindex(name, "=");
    if eq <> [] then
        name = stripblanks(part(name, eq($) + 1:length(name)));
    end
endfunction

// Runs a table of argument errors: each row is an instruction, the message format and the argument
// position for its %d ("" when the format has none). None may reach the host.
function check_errors(cases)
    before = sent();
    for i = 1:size(cases, 1)
        if cases(i, 3) == "" then
            check_error(cases(i, 1), cases(i, 2), called(cases(i, 1)));
        else
            check_error(cases(i, 1), cases(i, 2), called(cases(i, 1)), evstr(cases(i, 3)));
        end
        if sent() <> before then
            error(msprintf("%s reached the host after an argument error", cases(i, 1)));
        end
    end
endfunction

// The requests of the traffic record so far, one line each (qmhost writes a request's line before
// it sends the reply).
function lines = records()
    lines = mgetl(getenv("QM_RECORD"));
endfunction

function n = sent()
    n = size(records(), "*");
endfunction

// The hex of the bytes of the latest request.
function hex = last_bytes()
    r = records();
    [s, e, m, tokens] = regexp(r($), "/""bytes"":""([0-9a-fA-F]*)""/");
    hex = convstr(tokens(1), "l");
endfunction

// A field of the latest request as the record's JSON writes it (a number, or a text in quotes).
function v = last_field(name)
    r = records();
    [s, e, m, tokens] = regexp(r($), "/""" + name + """\s*:\s*(-?[0-9.eE+]+|""[^""]*"")/");
    if tokens == [] then
        error(msprintf("no field %s in %s", name, r($)));
    end
    v = tokens(1);
endfunction
