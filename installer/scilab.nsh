; The Scilab installed on this machine, as Scilab's own Windows installer (Inno Setup) registers
; it: each installation has the Uninstall key "scilab-<release>_is1", "scilab-<release> (64-bit)_is1"
; for 64-bit Scilab, with its folder (InstallLocation) and, in the releases after 6.1.1, its
; release (DisplayVersion, as 2024.1.0); given administrator rights it also writes
; Software\Scilab\scilab-<release>[ (64-bit)] with OS_ARCH, X64 or X86. Per machine, 64-bit Scilab
; is in the 64-bit registry view and 32-bit Scilab in the 32-bit one; per user, in HKCU.

!define UNINSTALL_KEYS "Software\Microsoft\Windows\CurrentVersion\Uninstall"

Var scilab_release  ; the newest Scilab found, as it names itself (2024.1.0), or ""
Var scilab_bits
Var scilab_dir
Var scilab_key      ; its Uninstall key

; "2024.1.0", "6.1.1" or "6.1" on the stack -> "2024.1" or "6.1"; anything else -> "".
Function ReleaseOf
  Exch $0
  Push $1  ; position
  Push $2  ; character
  Push $3  ; dots so far
  Push $4  ; digits of the current number
  Push $5  ; the release up to the second dot
  Push $6
  StrCpy $1 0
  StrCpy $3 0
  StrCpy $4 0
  StrCpy $5 ""
  ${Do}
    StrCpy $2 $0 1 $1
    ${If} $2 == ""
      ${ExitDo}
    ${ElseIf} $2 == "."
    ${AndIf} $4 > 0
      IntOp $3 $3 + 1
      StrCpy $4 0
    ${Else}
      ; a digit is the only character that IntOp gives back as it is
      IntOp $6 $2 + 0
      ${If} $6 S!= $2
        StrCpy $3 9
        ${ExitDo}
      ${EndIf}
      IntOp $4 $4 + 1
    ${EndIf}
    ${IfThen} $3 < 2 ${|} StrCpy $5 "$5$2" ${|}
    IntOp $1 $1 + 1
  ${Loop}
  ${If} $3 < 1
  ${OrIf} $3 > 2
  ${OrIf} $4 == 0
    StrCpy $5 ""
  ${EndIf}
  StrCpy $0 $5
  Pop $6
  Pop $5
  Pop $4
  Pop $3
  Pop $2
  Pop $1
  Exch $0
FunctionEnd

; Takes the Scilab of Uninstall key $R1 (in ROOT, in the current registry view) as the one found
; when it is newer than the one found so far, or as new and 64-bit; of the word size /BITS names
; only, and never 64-bit Scilab in the installer for 32-bit Windows.
!macro CONSIDER_SCILAB ROOT
  ReadRegStr $R4 ${ROOT} "${UNINSTALL_KEYS}\$R1" DisplayVersion
  StrCpy $R2 $R1 -4  ; the name Scilab calls itself, "scilab-6.1.1 (64-bit)"
  ${If} $R4 == ""
    ; up to Scilab 6.1.1 the release is only in the name
    StrCpy $R4 $R2 "" 7
    ${WordFind} $R4 " " "+1" $R4
  ${EndIf}
  StrCpy $R5 32
  StrCpy $R3 $R2 "" -9
  ${IfThen} $R3 == " (64-bit)" ${|} StrCpy $R5 64 ${|}
  ReadRegStr $R3 HKLM "Software\Scilab\$R2" OS_ARCH
  ${IfThen} $R3 == "X64" ${|} StrCpy $R5 64 ${|}
  ${IfThen} $R3 == "X86" ${|} StrCpy $R5 32 ${|}
  ReadRegStr $R6 ${ROOT} "${UNINSTALL_KEYS}\$R1" InstallLocation
  Push $R4
  Call ReleaseOf
  Pop $R3
  ; 1 when this one is taken
  StrCpy $R7 1
  ${If} $R3 == ""
  ${OrIf} $R5 > ${INSTALLER_BITS}
    StrCpy $R7 0
  ${ElseIf} $opt_bits != ""
  ${AndIf} $opt_bits != $R5
    StrCpy $R7 0
  ${ElseIf} $scilab_release != ""
    ${VersionCompare} $R4 $scilab_release $R7
    ${If} $R7 == 0
    ${AndIf} $R5 > $scilab_bits
      StrCpy $R7 1
    ${EndIf}
  ${EndIf}
  ${If} $R7 == 1
    StrCpy $scilab_release $R4
    StrCpy $scilab_bits $R5
    StrCpy $scilab_dir $R6
    StrCpy $scilab_key $R1
  ${EndIf}
!macroend

!macro SCAN_SCILAB ROOT
  StrCpy $R0 0
  ${Do}
    EnumRegKey $R1 ${ROOT} "${UNINSTALL_KEYS}" $R0
    ${IfThen} $R1 == "" ${|} ${ExitDo} ${|}
    IntOp $R0 $R0 + 1
    StrCpy $R2 $R1 7
    StrCpy $R3 $R1 "" -4
    ${If} $R2 == "scilab-"
    ${AndIf} $R3 == "_is1"
      !insertmacro CONSIDER_SCILAB ${ROOT}
    ${EndIf}
  ${Loop}
!macroend

; Sets the scilab_ variables to the newest Scilab registered, per machine in either registry view
; or for this user.
Function FindScilab
  StrCpy $scilab_release ""
  StrCpy $scilab_bits ""
  SetRegView 64
  !insertmacro SCAN_SCILAB HKLM
  SetRegView 32
  !insertmacro SCAN_SCILAB HKLM
  !insertmacro SCAN_SCILAB HKCU
  !if ${INSTALLER_BITS} == 64
    SetRegView 64
  !endif
FunctionEnd
