; The installer's command line. It is read from the process's own copy (kernel32's GetCommandLine):
; NSIS stops reading its copy at /D= and cuts it there, so options after a /D= would be lost.
; Options come in any order, each one word, quoted as Windows quotes (a " begins or ends a quoted
; stretch and is no part of the word):
;   /S  /SCILAB=<release>  /BITS=32|64  /CURRENTUSER  /ALLUSERS  /DOWNGRADE  /LOG=<file>  /D=<folder>
; "/D=C:\Program Files\Q" or /D="C:\Program Files\Q" may stand anywhere; an unquoted /D= takes the
; rest of the line, spaces and all, as NSIS has it.

Var opt_scilab     ; /SCILAB= as given, or ""
Var opt_bits       ; /BITS= as given, or ""
Var opt_scope      ; "all" (/ALLUSERS), "current" (/CURRENTUSER) or ""
Var opt_downgrade  ; 1 with /DOWNGRADE
Var opt_log        ; /LOG=, or ""
Var opt_dir        ; /D=, or ""
Var opt_error      ; why the command line is refused, or ""

; Reads the word at $1 of the line $0 (length $2) into $4, past spaces before it; $1 ends after it,
; $6 is 1 when the word had quotes, $7 is where it began (-1 when the line has no more words).
Function NextWord
  ${Do}
    StrCpy $3 $0 1 $1
    ${IfThen} $3 != " " ${|} ${ExitDo} ${|}
    IntOp $1 $1 + 1
  ${Loop}
  StrCpy $4 ""
  StrCpy $5 0
  StrCpy $6 0
  StrCpy $7 -1
  ${IfThen} $1 >= $2 ${|} Return ${|}
  StrCpy $7 $1
  ${Do}
    ${IfThen} $1 >= $2 ${|} ${ExitDo} ${|}
    StrCpy $3 $0 1 $1
    ${If} $3 == '"'
      IntOp $5 1 - $5
      StrCpy $6 1
    ${ElseIf} $3 == " "
    ${AndIf} $5 == 0
      ${ExitDo}
    ${Else}
      StrCpy $4 "$4$3"
    ${EndIf}
    IntOp $1 $1 + 1
  ${Loop}
FunctionEnd

!macro OPTION_ERROR TEXT
  ${If} $opt_error == ""
    StrCpy $opt_error `${TEXT}`
  ${EndIf}
!macroend

; Sets the opt_ variables from the command line, and opt_error for the first word it refuses.
Function ReadOptions
  StrCpy $opt_error ""
  System::Call 'kernel32::GetCommandLine() t .r0'
  StrLen $2 $0
  StrCpy $1 0
  Call NextWord  ; the program's own name
  ${Do}
    Call NextWord
    ${IfThen} $7 == -1 ${|} ${ExitDo} ${|}
    ; $8: the option up to and with its "=", $9: its value
    StrCpy $8 $4
    StrCpy $9 ""
    StrCpy $5 0
    ${Do}
      StrCpy $3 $4 1 $5
      ${IfThen} $3 == "" ${|} ${ExitDo} ${|}
      IntOp $5 $5 + 1
      ${If} $3 == "="
        StrCpy $8 $4 $5
        StrCpy $9 $4 "" $5
        ${ExitDo}
      ${EndIf}
    ${Loop}
    ${If} $8 S== "/D="
      ${If} $6 == 0
        ; Unquoted: the rest of the line, less the spaces that end it.
        IntOp $5 $7 + 3
        StrCpy $9 $0 "" $5
        ${Do}
          StrCpy $3 $9 1 -1
          ${IfThen} $3 != " " ${|} ${ExitDo} ${|}
          StrCpy $9 $9 -1
        ${Loop}
        StrCpy $1 $2
      ${EndIf}
      StrCpy $opt_dir $9
      StrCpy $8 $opt_dir 2 1
      StrCpy $9 $opt_dir 2
      ${If} $8 != ":\"
      ${AndIf} $9 != "\\"
        !insertmacro OPTION_ERROR "/D= wants a full folder name such as C:\Program Files\Quillmere, not '$opt_dir'."
      ${EndIf}
    ${ElseIf} $8 S== "/S"
      SetSilent silent
    ${ElseIf} $8 S== "/NCRC"
      ; NSIS's own: no check of the installer's data
    ${ElseIf} $8 == "/SCILAB="
      StrCpy $opt_scilab $9
      Push $9
      Call ReleaseOf
      Pop $9
      ${If} $9 == ""
        !insertmacro OPTION_ERROR "/SCILAB= wants a Scilab release as Scilab shows it (2024.1.0, 6.1.1, 5.5.2) or its first two numbers (2024.1), not '$opt_scilab'."
      ${EndIf}
    ${ElseIf} $8 == "/BITS="
      StrCpy $opt_bits $9
      ${If} $9 != 32
      ${AndIf} $9 != 64
        !insertmacro OPTION_ERROR "/BITS must be 32 or 64, not $9."
      ${EndIf}
    ${ElseIf} $8 == "/LOG="
      StrCpy $opt_log $9
      ${If} $9 == ""
        !insertmacro OPTION_ERROR "/LOG= wants a file name."
      ${EndIf}
    ${ElseIf} $8 == "/CURRENTUSER"
      StrCpy $opt_scope current
    ${ElseIf} $8 == "/ALLUSERS"
      StrCpy $opt_scope all
    ${ElseIf} $8 == "/DOWNGRADE"
      StrCpy $opt_downgrade 1
    ${Else}
      !insertmacro OPTION_ERROR "Unknown option '$4'; the installer takes /S, /SCILAB=, /BITS=, /CURRENTUSER, /ALLUSERS, /DOWNGRADE, /LOG= and /D=."
    ${EndIf}
  ${Loop}
FunctionEnd
