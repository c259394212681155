; Installer of the Quillmere Scilab gateway: installs the build of functions.dll that matches the
; user's Scilab release and word size, and never replaces (nor its uninstaller removes) a
; functions.dll that a running program has loaded (modscan asks the user to close it first).
;   makensis -DDIST=<dist folder> -DOUTFILE=<setup.exe> [-DTARGET=x86-unicode] [-DSIGN=<command>] quillmere.nsi
; DIST is the folder scripts/dist.sh lays out; its installer/rows.nsh, written from the release
; table, names the rows this script installs. The command line (options.nsh), the Scilab found in
; the registry (scilab.nsh) and the log and exit codes (log.nsh) are described in the files beside
; this one. Silent use:
;   quillmere-setup.exe /S [/SCILAB=2024.1.0] [/BITS=32] [/CURRENTUSER] ["/D=<folder>"]
;   <folder>\uninstall.exe /S
; Without /SCILAB it installs the build for the newest Scilab that Scilab's own installer
; registered, and without one for the newest release it serves. It installs for all users when run
; with administrator rights and for the user running it otherwise (/ALLUSERS, /CURRENTUSER), and
; registers itself with Windows (Apps & features) there. Installing over an earlier installation
; replaces the files of its build and keeps the user's own.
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
!include WordFunc.nsh
!include TextFunc.nsh
!include log.nsh
!include options.nsh
!include scilab.nsh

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

!define PRODUCT "Quillmere Scilab gateway"
!define PUBLISHER "Orvex"
Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
; Apps & features lists the installation under this key, in HKLM for all users, in HKCU for one.
!define UNINSTALL_KEY "${UNINSTALL_KEYS}\${PRODUCT}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
; Administrators are asked to elevate and install for all users; other users install for themselves.
RequestExecutionLevel highest
; What Windows shows of the installer file, and the releases it was made for (Windows 7 to 11).
VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileDescription" "Installer of the ${PRODUCT} for ${INSTALLER_BITS}-bit Windows"
ManifestSupportedOS Win7 Win8 Win8.1 Win10
ShowInstDetails show
ShowUninstDetails show

Page components
Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Var row
Var row_text

; Stops the (un)installation, leaving the installed files as they are, when functions.dll is about
; to be replaced or removed while a running program has it loaded and the user cancels modscan's
; question.
!macro OUR_FILES UN WHAT RESULT
Function ${UN}CheckReplace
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
    !insertmacro REFUSE ${EXIT_CANCELLED} "functions.dll is in use; the ${WHAT} was cancelled and nothing was ${RESULT}."
  ${EndIf}
FunctionEnd

; Removes what any row installs, so that no file of a build replaced stays beside another's; a file
; of ours that is not there is skipped, and the user's own stay.
Function ${UN}RemoveOurFiles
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
FunctionEnd
!macroend
!insertmacro OUR_FILES "" installation changed
!insertmacro OUR_FILES un. uninstallation removed

; Refuses to replace a later release of the gateway than this one unless /DOWNGRADE asks for it.
Function CheckDowngrade
  ${IfNot} ${FileExists} "$INSTDIR\VERSION"
    Return
  ${EndIf}
  FileOpen $0 "$INSTDIR\VERSION" r
  FileRead $0 $1
  FileClose $0
  ${TrimNewLines} $1 $1
  ${VersionCompare} $1 ${VERSION} $2
  ${If} $2 != 1
    Return
  ${ElseIf} $opt_downgrade == 1
    !insertmacro LOG "Replacing release $1 with the earlier ${VERSION} (/DOWNGRADE)."
  ${Else}
    !insertmacro REFUSE ${EXIT_DOWNGRADE} "Release $1 of the ${PRODUCT} is installed in $INSTDIR, later than this installer's ${VERSION}; nothing was changed (/DOWNGRADE installs ${VERSION} all the same)."
  ${EndIf}
FunctionEnd

Function BeforeInstall
  !insertmacro LOG "Installing the build for $row_text ($row) in $INSTDIR."
  Call CheckDowngrade
  Call CheckReplace
  Call RemoveOurFiles
FunctionEnd

; The uninstaller, and the installation's entry in Apps & features.
Function AfterInstall
  WriteUninstaller "$INSTDIR\uninstall.exe"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" DisplayName "${PRODUCT}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" DisplayVersion "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" Publisher "${PUBLISHER}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" Comments "The build $row"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" InstallLocation "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" UninstallString '"$INSTDIR\uninstall.exe"'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" QuietUninstallString '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" NoModify 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" NoRepair 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" EstimatedSize $0
  !insertmacro LOG "Installed; Apps & features lists it."
FunctionEnd

!macro ROW_SECTION ROW
  Section "${ROW_TEXT_${ROW}}" sec_${ROW}
    StrCpy $row "${ROW}"
    StrCpy $row_text "${ROW_TEXT_${ROW}}"
    Call BeforeInstall
    SetOutPath "$INSTDIR"
    File /r /x README.txt "${DIST}/${ROW}/*.*"
    File "/oname=README-${ROW}.txt" "${DIST}/${ROW}/README.txt"
    File "${DIST}/README.txt"
    File "${DIST}/LICENSE"
    File "${DIST}/VERSION"
    Call AfterInstall
  SectionEnd
!macroend

!insertmacro FOR_EACH_ROW ROW_SECTION

Function un.onInit
  !if ${INSTALLER_BITS} == 64
    SetRegView 64
  !endif
  ${un.GetParameters} $0
  ClearErrors
  ${un.GetOptions} $0 "/LOG=" $1
  ${If} ${Errors}
    StrCpy $1 "$TEMP\quillmere-uninstall.log"
  ${EndIf}
  !insertmacro LOG_START $1
  ; Installed for all users or for this one: the entry naming this folder says.
  SetShellVarContext all
  ReadRegStr $0 SHCTX "${UNINSTALL_KEY}" InstallLocation
  ${If} $0 != $INSTDIR
    SetShellVarContext current
  ${EndIf}
FunctionEnd

Section "Uninstall"
  !insertmacro LOG "Removing the ${PRODUCT} from $INSTDIR."
  Call un.CheckReplace
  Call un.RemoveOurFiles
  Delete "$INSTDIR\uninstall.exe"
  ; Only when empty: files the user put there stay.
  RMDir "$INSTDIR"
  ReadRegStr $0 SHCTX "${UNINSTALL_KEY}" InstallLocation
  ${If} $0 == $INSTDIR
    DeleteRegKey SHCTX "${UNINSTALL_KEY}"
  ${EndIf}
  !insertmacro LOG "Removed."
SectionEnd

!macro SELECT_ONLY ROW
  ${If} $row == "${ROW}"
    !insertmacro SelectSection ${sec_${ROW}}
    StrCpy $R9 ${sec_${ROW}}
  ${Else}
    !insertmacro UnselectSection ${sec_${ROW}}
  ${EndIf}
!macroend

; For all users (with administrator rights, or /ALLUSERS) or for this user alone (/CURRENTUSER, or
; without those rights): the registry hive and the default folder, or the folder of an earlier
; installation for the same users.
Function ChooseUsers
  UserInfo::GetAccountType
  Pop $0
  ${If} $opt_scope == ""
    StrCpy $opt_scope current
    ${IfThen} $0 == "Admin" ${|} StrCpy $opt_scope all ${|}
  ${ElseIf} $opt_scope == all
  ${AndIf} $0 != "Admin"
    !insertmacro REFUSE ${EXIT_NOT_ADMIN} "Installing for all users needs administrator rights; /CURRENTUSER installs for this user alone."
  ${EndIf}
  ${If} $opt_scope == all
    SetShellVarContext all
    StrCpy $INSTDIR "$PROGRAMFILES64\${PRODUCT}"
    !insertmacro LOG "For all users."
  ${Else}
    SetShellVarContext current
    StrCpy $INSTDIR "$LOCALAPPDATA\Programs\${PRODUCT}"
    !insertmacro LOG "For this user alone."
  ${EndIf}
  ReadRegStr $0 SHCTX "${UNINSTALL_KEY}" InstallLocation
  ${IfThen} $0 != "" ${|} StrCpy $INSTDIR $0 ${|}
  ${IfThen} $opt_dir != "" ${|} StrCpy $INSTDIR $opt_dir ${|}
FunctionEnd

; Sets $row to the build for the Scilab named by /SCILAB and /BITS, or found in the registry, or
; else the newest release served.
Function ChooseBuild
  StrCpy $1 $opt_bits
  !if ${INSTALLER_BITS} == 32
    ${If} $1 == 64
      !insertmacro REFUSE ${EXIT_NO_BUILD} "This installer is for 32-bit Windows and 32-bit Scilab; for 64-bit Scilab take quillmere-setup-${VERSION}.exe."
    ${EndIf}
  !endif
  ${If} $opt_scilab != ""
    ${IfThen} $1 == "" ${|} StrCpy $1 ${INSTALLER_BITS} ${|}
    Push $opt_scilab
    Call ReleaseOf
    Pop $2
    !insertmacro LOG "Scilab $opt_scilab, $1-bit (/SCILAB=)."
  ${Else}
    Call FindScilab
    ${If} $scilab_release != ""
      StrCpy $1 $scilab_bits
      Push $scilab_release
      Call ReleaseOf
      Pop $2
      !insertmacro LOG "Scilab $scilab_release, $1-bit, found in $scilab_dir (registry: $scilab_key)."
    ${Else}
      ${IfThen} $1 == "" ${|} StrCpy $1 ${INSTALLER_BITS} ${|}
      StrCpy $2 ${NEWEST_RELEASE_32}
      ${IfThen} $1 == 64 ${|} StrCpy $2 ${NEWEST_RELEASE_64} ${|}
      !insertmacro LOG "No Scilab found in the registry: the build for the newest release, Scilab $2, $1-bit (/SCILAB= names another)."
    ${EndIf}
  ${EndIf}
  !insertmacro ROW_FOR $2 $1
  ${If} $row == ""
  ${AndIf} $1 == 64
    ${VersionCompare} $2 ${NEWEST_RELEASE_64} $3
    ${If} $3 == 1
      !insertmacro LOG "Warning: Scilab $2 is later than the releases this installer knows; it takes the build for Scilab ${NEWEST_RELEASE_64}, made for Scilab 6 and later."
      !insertmacro ROW_FOR ${NEWEST_RELEASE_64} 64
    ${EndIf}
  ${EndIf}
  ${If} $row == ""
    !insertmacro REFUSE ${EXIT_NO_BUILD} "There is no build for Scilab $2, $1-bit${NO_BUILD_REASON}."
  ${EndIf}
FunctionEnd

Function .onInit
  !if ${INSTALLER_BITS} == 64
    SetRegView 64
  !endif
  Call ReadOptions
  StrCpy $0 $opt_log
  ${IfThen} $0 == "" ${|} StrCpy $0 "$TEMP\quillmere-setup.log" ${|}
  !insertmacro LOG_START $0
  ${If} $log == ""
  ${AndIf} $opt_log != ""
    !insertmacro REFUSE ${EXIT_USAGE} "Cannot write the log file $opt_log."
  ${EndIf}
  !insertmacro LOG "${PRODUCT} ${VERSION}, installer for ${INSTALLER_BITS}-bit Windows."
  ${If} $opt_error != ""
    !insertmacro REFUSE ${EXIT_USAGE} $opt_error
  ${EndIf}
  Call ChooseUsers
  Call ChooseBuild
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
