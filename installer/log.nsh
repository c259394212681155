; What the installer and its uninstaller tell a deployer. Every message goes to the details list
; and to a log file that each run writes anew: /LOG=<file>, or by default quillmere-setup.log
; (quillmere-uninstall.log for the uninstaller) in the user's temporary folder, %TEMP%. The file is
; UTF-16 with a byte order mark, so that Notepad shows any folder name as it is.
; A refusal also comes as a box (none with /S) and ends the run, changing nothing, with its own
; exit code:
!define EXIT_CANCELLED 1  ; the user cancelled, or kept functions.dll in use (modscan's Cancel)
!define EXIT_USAGE 2      ; the command line is wrong (also NSIS's own code for an aborted run)
!define EXIT_NO_BUILD 3   ; no build serves that Scilab release and word size
!define EXIT_DOWNGRADE 4  ; a later release of the gateway is installed there (/DOWNGRADE allows it)
!define EXIT_NOT_ADMIN 5  ; installing for all users needs administrator rights

Var log
Var log_handle

; Starts the log at FILE; $log is "" when the file cannot be written.
!macro LOG_START FILE
  StrCpy $log `${FILE}`
  ClearErrors
  FileOpen $log_handle $log w
  ${If} ${Errors}
    StrCpy $log ""
  ${Else}
    FileWriteWord $log_handle 0xFEFF
    FileClose $log_handle
  ${EndIf}
!macroend

!macro LOG TEXT
  DetailPrint `${TEXT}`
  ${If} $log != ""
    FileOpen $log_handle $log a
    FileSeek $log_handle 0 END
    FileWriteUTF16LE $log_handle `${TEXT}$\r$\n`
    FileClose $log_handle
  ${EndIf}
!macroend

; Logs TEXT, shows it and ends the run with exit code CODE.
!macro REFUSE CODE TEXT
  !insertmacro LOG `${TEXT}`
  MessageBox MB_OK|MB_ICONSTOP `${TEXT}` /SD IDOK
  SetErrorLevel ${CODE}
  Abort
!macroend
