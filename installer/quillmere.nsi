; Installer of the Quillmere Scilab gateway: installs the build of functions.dll that matches the
; user's Scilab release and word size, and never replaces a functions.dll that a running program
; has loaded (modscan asks the user to close it first).
;   makensis -DDIST=<dist folder> -DOUTFILE=<setup.exe> [-DTARGET=x86-unicode] [-DSIGN=<command>] quillmere.nsi
; DIST is the folder scripts/dist.sh lays out; its installer/rows.nsh, written from the release
; table, names the rows this script installs. Silent use:
;   quillmere-setup.exe /S /SCILAB=2024.1 [/BITS=32] [/D=<folder>]
;   <folder>\uninstall.exe /S
; The installer is a 64-bit program by default, carrying every row (32-bit Scilab runs on 64-bit
; Windows too). Made with -DTARGET=x86-unicode it is the installer for 32-bit Windows, which runs
; only 32-bit Scilab: it carries the 32-bit rows alone, installs for 32-bit Scilab without /BITS, and
; runs DIST/modscan-32bit.exe.

!ifndef TARGET
  !define TARGET amd64-unicode
!endif
!if "${TARGET}" == "amd64-unicode"
  !define INSTALLER_BITS 64
  !define MODSCAN modscan.exe
!else if "${TARGET}" == "x86-unicode"
  !define INSTALLER_BITS 32
  !define MODSCAN modscan-32bit.exe
!else
  !error "TARGET is amd64-unicode (64-bit Windows) or x86-unicode (32-bit Windows)"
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
; SIGN: a command that signs the file it is given in place (scripts/sign.sh), for the uninstaller.
!ifdef SIGN
  !uninstfinalize '"${SIGN}" "%1"'
!endif
!include "${DIST}/installer/rows.nsh"

Name "Quillmere Scilab gateway ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Quillmere Scilab gateway"
RequestExecutionLevel admin
; What Windows shows of the installer file, and the releases it was made for (Windows 7 to 11).
VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "CompanyName" "Orvex"
VIAddVersionKey /LANG=1033 "ProductName" "Quillmere Scilab gateway"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileDescription" "Installer of the Quillmere Scilab gateway for ${INSTALLER_BITS}-bit Windows"
ManifestSupportedOS Win7 Win8 Win8.1 Win10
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
  File "/oname=modscan.exe" "${DIST}/${MODSCAN}"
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

!macro ROW_SECTION ROW
  Section "${ROW_TEXT_${ROW}}" sec_${ROW}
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

!insertmacro FOR_EACH_ROW ROW_SECTION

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
    StrCpy $1 ${NEWEST_RELEASE_${INSTALLER_BITS}}
  ${EndIf}
  ClearErrors
  ${GetOptions} $0 "/BITS=" $2
  ${If} ${Errors}
    StrCpy $2 ${INSTALLER_BITS}
  ${EndIf}
  ${If} $2 != 64
  ${AndIf} $2 != 32
    MessageBox MB_OK|MB_ICONSTOP "/BITS must be 32 or 64, not $2." /SD IDOK
    Abort
  ${EndIf}
  !if ${INSTALLER_BITS} == 32
    ${If} $2 == 64
      MessageBox MB_OK|MB_ICONSTOP "This installer is for 32-bit Windows and 32-bit Scilab; for 64-bit Scilab take quillmere-setup-${VERSION}.exe." /SD IDOK
      Abort
    ${EndIf}
  !endif
  !insertmacro ROW_FOR $1 $2
  ${If} $row == ""
    MessageBox MB_OK|MB_ICONSTOP "There is no build for Scilab $1, $2-bit${NO_BUILD_REASON}." /SD IDOK
    Abort
  ${EndIf}
  !insertmacro FOR_EACH_ROW SELECT_ONLY
FunctionEnd

!macro RADIO_BUTTON ROW
  !insertmacro RadioButton ${sec_${ROW}}
!macroend

; One row at a time on the components page.
Function .onSelChange
  !insertmacro StartRadioButtons $R9
    !insertmacro FOR_EACH_ROW RADIO_BUTTON
  !insertmacro EndRadioButtons
FunctionEnd
