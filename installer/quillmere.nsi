; Installer of the Quillmere Scilab gateway: installs the build of functions.dll that matches the
; user's Scilab release and word size, and never replaces a functions.dll that a running program
; has loaded (modscan asks the user to close it first).
;   makensis -DDIST=<dist folder> -DOUTFILE=<setup.exe> quillmere.nsi
; DIST is the folder scripts/dist.sh lays out. Silent use:
;   quillmere-setup.exe /S /SCILAB=2024.1 [/BITS=32] [/D=<folder>]
;   <folder>\uninstall.exe /S
; The installer is a 64-bit program (it installs 32-bit builds as well, for 32-bit Scilab on 64-bit
; Windows); for 32-bit Windows make it with -DTARGET=x86-unicode.

!ifndef TARGET
  !define TARGET amd64-unicode
!endif
Target ${TARGET}
!include LogicLib.nsh
!include FileFunc.nsh
!include Sections.nsh

!ifndef DIST
  !error "define DIST, the folder made by scripts/dist.sh"
!endif
!ifndef OUTFILE
  !define OUTFILE quillmere-setup.exe
!endif
!searchparse /file "${DIST}/VERSION" "" VERSION

Name "Quillmere Scilab gateway ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Quillmere Scilab gateway"
RequestExecutionLevel admin
ShowInstDetails show
ShowUninstDetails show

Page components
Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Var row

; Stops the installation, leaving the installed files as they are, when functions.dll is about to be
; replaced while a running program has it loaded and the user cancels modscan's question.
Function CheckReplace
  ${IfNot} ${FileExists} "$INSTDIR\functions.dll"
    Return
  ${EndIf}
  InitPluginsDir
  SetOutPath "$PLUGINSDIR"
  File "${DIST}/modscan.exe"
  ; modscan takes the bare file name: with quotes or a path it never matches.
  ClearErrors
  ExecWait '"$PLUGINSDIR\modscan.exe" functions.dll' $0
  ${If} ${Errors}
    StrCpy $0 "not started"
  ${EndIf}
  ${If} $0 != 0
    DetailPrint "functions.dll is in use (modscan: $0); nothing was changed."
    Abort "functions.dll is in use; the installation was cancelled and nothing was changed."
  ${EndIf}
FunctionEnd

!macro ROW_SECTION ROW TEXT
  Section "${TEXT}" sec_${ROW}
    StrCpy $row "${ROW}"
    Call CheckReplace
    SetOutPath "$INSTDIR"
    File /r /x README.txt "${DIST}/${ROW}/*.*"
    File "/oname=README-${ROW}.txt" "${DIST}/${ROW}/README.txt"
    File "${DIST}/README.txt"
    File "${DIST}/LICENSE"
    File "${DIST}/VERSION"
    WriteUninstaller "$INSTDIR\uninstall.exe"
  SectionEnd
!macroend

!insertmacro ROW_SECTION scilab6-x64 "Scilab 6.0, 6.1 and 2023.0 to 2026.1, 64-bit"
!insertmacro ROW_SECTION scilab6-x86 "Scilab 6.0 and 6.1, 32-bit"
!insertmacro ROW_SECTION scilab54-x64 "Scilab 5.4 and 5.5, 64-bit"
!insertmacro ROW_SECTION scilab54-x86 "Scilab 5.4 and 5.5, 32-bit"
!insertmacro ROW_SECTION scilab53-x86 "Scilab 5.3, 32-bit"
!insertmacro ROW_SECTION scilab52-x86 "Scilab 5.2, 32-bit"
!insertmacro ROW_SECTION scilab51-x86 "Scilab 5.1, 32-bit"

Section "Uninstall"
  ; What any row installs; a file of ours that is not there is skipped.
  Delete "$INSTDIR\functions.dll"
  Delete "$INSTDIR\functions.md"
  RMDir /r "$INSTDIR\help\en_US"
  RMDir "$INSTDIR\help"
  Delete "$INSTDIR\jar\scilab_en_US_help.jar"
  RMDir "$INSTDIR\jar"
  Delete "$INSTDIR\loader.sce"
  Delete "$INSTDIR\loader5.sce"
  Delete "$INSTDIR\quillmere5.sci"
  Delete "$INSTDIR\README-*.txt"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\LICENSE"
  Delete "$INSTDIR\VERSION"
  Delete "$INSTDIR\uninstall.exe"
  ; Only when empty: files the user put there stay.
  RMDir "$INSTDIR"
SectionEnd

; The folder for a Scilab release and word size, or "" when Scilab ships no such build.
!macro ROW_FOR RELEASE BITS
  StrCpy $row ""
  ${Switch} "${RELEASE}"
    ${Case} 6.0
    ${Case} 6.1
      StrCpy $row "scilab6-x${BITS}"
      ${Break}
    ${Case} 2023.0
    ${Case} 2023.1
    ${Case} 2024.0
    ${Case} 2024.1
    ${Case} 2025.0
    ${Case} 2025.1
    ${Case} 2026.0
    ${Case} 2026.1
      ${If} ${BITS} == 64
        StrCpy $row "scilab6-x64"
      ${EndIf}
      ${Break}
    ${Case} 5.4
    ${Case} 5.5
      StrCpy $row "scilab54-x${BITS}"
      ${Break}
    ${Case} 5.3
      StrCpy $row "scilab53-x${BITS}"
      ${Break}
    ${Case} 5.2
      StrCpy $row "scilab52-x${BITS}"
      ${Break}
    ${Case} 5.1
      StrCpy $row "scilab51-x${BITS}"
      ${Break}
  ${EndSwitch}
!macroend

!macro SELECT_ONLY ROW
  ${If} $row == "${ROW}"
    !insertmacro SelectSection ${sec_${ROW}}
    StrCpy $R9 ${sec_${ROW}}
  ${Else}
    !insertmacro UnselectSection ${sec_${ROW}}
  ${EndIf}
!macroend

Function .onInit
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/SCILAB=" $1
  ${If} ${Errors}
    StrCpy $1 2026.1
  ${EndIf}
  ClearErrors
  ${GetOptions} $0 "/BITS=" $2
  ${If} ${Errors}
    StrCpy $2 64
  ${EndIf}
  ; The folders name the word size x64 or x86.
  ${If} $2 == 64
    StrCpy $3 64
  ${ElseIf} $2 == 32
    StrCpy $3 86
  ${Else}
    MessageBox MB_OK|MB_ICONSTOP "/BITS must be 32 or 64, not $2." /SD IDOK
    Abort
  ${EndIf}
  !insertmacro ROW_FOR $1 $3
  ${Switch} $row
    ${Case} scilab6-x64
    ${Case} scilab6-x86
    ${Case} scilab54-x64
    ${Case} scilab54-x86
    ${Case} scilab53-x86
    ${Case} scilab52-x86
    ${Case} scilab51-x86
      ${Break}
    ${Default}
      StrCpy $row ""
  ${EndSwitch}
  ${If} $row == ""
    MessageBox MB_OK|MB_ICONSTOP "There is no build for Scilab $1, $2-bit: Scilab ships 2023.0 and later for 64-bit Windows only, and 5.1 to 5.3 for 32-bit Windows only." /SD IDOK
    Abort
  ${EndIf}
  !insertmacro SELECT_ONLY scilab6-x64
  !insertmacro SELECT_ONLY scilab6-x86
  !insertmacro SELECT_ONLY scilab54-x64
  !insertmacro SELECT_ONLY scilab54-x86
  !insertmacro SELECT_ONLY scilab53-x86
  !insertmacro SELECT_ONLY scilab52-x86
  !insertmacro SELECT_ONLY scilab51-x86
FunctionEnd

; One row at a time on the components page.
Function .onSelChange
  !insertmacro StartRadioButtons $R9
    !insertmacro RadioButton ${sec_scilab6-x64}
    !insertmacro RadioButton ${sec_scilab6-x86}
    !insertmacro RadioButton ${sec_scilab54-x64}
    !insertmacro RadioButton ${sec_scilab54-x86}
    !insertmacro RadioButton ${sec_scilab53-x86}
    !insertmacro RadioButton ${sec_scilab52-x86}
    !insertmacro RadioButton ${sec_scilab51-x86}
  !insertmacro EndRadioButtons
FunctionEnd
