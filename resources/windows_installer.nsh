; Tarvelin's own steps in the Windows installer that CPack writes
; (resources/package.cmake inserts these macros): the Start menu entry,
; decks opened with a double click, the size in "Apps", and the PATH choice
; made safe and given on the command line.

!include "FileFunc.nsh"
!include "LogicLib.nsh"

!define TARVELIN_DECK_CLASS "Tarvelin.Deck"
!define TARVELIN_PROGRAM "$INSTDIR\tarvelin.exe"

; The Start menu entry (and the desktop's, when chosen) starts Tarvelin in
; the user's own folder, where tape5 is then written, as the desktop's menu
; does on Linux: Windows expands the entry's working folder as it starts it.
!macro TarvelinCreateShortcut
  Push $OUTDIR
  StrCpy $OUTDIR "%USERPROFILE%"
  CreateShortCut "$SMPROGRAMS\$STARTMENU_FOLDER\Tarvelin.lnk" "${TARVELIN_PROGRAM}" "" \
                 "${TARVELIN_PROGRAM}" 0
  ${If} $INSTALL_DESKTOP == "1"
    CreateShortCut "$DESKTOP\Tarvelin.lnk" "${TARVELIN_PROGRAM}" "" "${TARVELIN_PROGRAM}" 0
  ${EndIf}
  Pop $OUTDIR
!macroend

!macro TarvelinDeleteShortcut
  Delete "$SMPROGRAMS\$MUI_TEMP\Tarvelin.lnk"
  ${If} $INSTALL_DESKTOP == "1"
    Delete "$DESKTOP\Tarvelin.lnk"
  ${EndIf}
!macroend

; CPack's uninstaller removes the program's key under the vendor's but not
; the vendor's key, left empty unless another of its programs is there.
!macro TarvelinDeleteVendorKey
  DeleteRegKey /ifnosubkeys /ifnovalues SHCTX "${TARVELIN_VENDOR_KEY}"
!macroend

; /PATH=AllUsers or /PATH=CurrentUser puts the command-line tools' folder on
; that PATH, /PATH=No leaves it (the default): the choice of the options
; page, for a silent install.
!macro TarvelinChoosePathFromCommandLine
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/PATH=" $R1
  ${IfNot} ${Errors}
    StrCpy $R2 1
    StrCpy $R3 0
    StrCpy $R4 0
    ${If} $R1 == "AllUsers"
      StrCpy $R2 0
      StrCpy $R3 1
    ${ElseIf} $R1 == "CurrentUser"
      StrCpy $R2 0
      StrCpy $R4 1
    ${EndIf}
    !insertmacro MUI_INSTALLOPTIONS_WRITE "NSIS.InstallOptions.ini" "Field 2" "State" $R2
    !insertmacro MUI_INSTALLOPTIONS_WRITE "NSIS.InstallOptions.ini" "Field 3" "State" $R3
    !insertmacro MUI_INSTALLOPTIONS_WRITE "NSIS.InstallOptions.ini" "Field 4" "State" $R4
  ${EndIf}
!macroend

; $R0 is 1 when the PATH value under ROOT\KEY is there but too long for the
; installer's strings (${NSIS_MAX_STRLEN} characters) with the folder added.
; CPack's step would write such a PATH cut short, or, as it reads nothing of
; one longer still, replace it with the folder alone.
!macro TarvelinPathTooLong ROOT KEY
  StrCpy $R0 0
  ClearErrors
  ReadRegStr $R1 ${ROOT} "${KEY}" "PATH"
  ${If} ${Errors}
    ; Missing, or longer than a string: only a missing one may be written anew.
    StrCpy $R2 0
    ${Do}
      EnumRegValue $R3 ${ROOT} "${KEY}" $R2
      ${If} $R3 == "PATH"
        StrCpy $R0 1
      ${EndIf}
      IntOp $R2 $R2 + 1
    ${LoopUntil} $R3 == ""
  ${Else}
    StrLen $R2 "$R1;$INSTDIR\bin"
    ${If} $R2 >= ${NSIS_MAX_STRLEN}
      StrCpy $R0 1
    ${EndIf}
  ${EndIf}
!macroend

!macro TarvelinInstall
  ; A PATH the installer cannot extend whole is left as it was.
  ${If} $DO_NOT_ADD_TO_PATH != "1"
    ${If} $ADD_TO_PATH_ALL_USERS == "1"
      !insertmacro TarvelinPathTooLong HKLM \
          "SYSTEM\CurrentControlSet\Control\Session Manager\Environment"
    ${Else}
      !insertmacro TarvelinPathTooLong HKCU "Environment"
    ${EndIf}
    ${If} $R0 == "1"
      StrCpy $DO_NOT_ADD_TO_PATH 1
      WriteRegStr SHCTX "${TARVELIN_UNINSTALL_KEY}" "DoNotAddToPath" "1"
      MessageBox MB_OK|MB_ICONEXCLAMATION \
          "The PATH is too long for this installer to add $INSTDIR\bin to it; it was left as it was." \
          /SD IDOK
    ${EndIf}
  ${EndIf}

  ; Decks (*.tp5) open in Tarvelin, which writes tape5 back into the deck's
  ; own folder.
  WriteRegStr SHCTX "Software\Classes\.tp5" "" "${TARVELIN_DECK_CLASS}"
  WriteRegStr SHCTX "Software\Classes\.tp5\OpenWithProgids" "${TARVELIN_DECK_CLASS}" ""
  WriteRegStr SHCTX "Software\Classes\${TARVELIN_DECK_CLASS}" "" "Modtran 4 input deck"
  WriteRegStr SHCTX "Software\Classes\${TARVELIN_DECK_CLASS}\DefaultIcon" "" \
              "${TARVELIN_PROGRAM},0"
  WriteRegStr SHCTX "Software\Classes\${TARVELIN_DECK_CLASS}\shell\open\command" "" \
              '"${TARVELIN_PROGRAM}" --open-in-deck-folder "%1"'
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'

  ; The size "Apps" shows, in KB.
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  IntFmt $0 "0x%08X" $0
  WriteRegDWORD SHCTX "${TARVELIN_UNINSTALL_KEY}" "EstimatedSize" "$0"
!macroend

; Leaves .tp5 to another program that has taken it since.
!macro TarvelinUninstall
  ReadRegStr $0 SHCTX "Software\Classes\.tp5" ""
  ${If} $0 == "${TARVELIN_DECK_CLASS}"
    DeleteRegValue SHCTX "Software\Classes\.tp5" ""
  ${EndIf}
  DeleteRegValue SHCTX "Software\Classes\.tp5\OpenWithProgids" "${TARVELIN_DECK_CLASS}"
  DeleteRegKey /ifnosubkeys /ifnovalues SHCTX "Software\Classes\.tp5\OpenWithProgids"
  DeleteRegKey /ifnosubkeys /ifnovalues SHCTX "Software\Classes\.tp5"
  DeleteRegKey SHCTX "Software\Classes\${TARVELIN_DECK_CLASS}"
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
!macroend
