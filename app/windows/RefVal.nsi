; The RefVal installer, made by makensis from Package.cmake, which defines:
; VERSION, VERSION_QUAD, VENDOR, COPYRIGHT, ICON, SIDE_BITMAP,
; HEADER_BITMAP, FILES (an include with the macros InstallFiles and
; RemoveFiles), OUTFILE and, for a signed release, SIGN (a command that
; signs the file it is given in place).
;
; RefVal goes either to the current user (no administrator rights) or to
; every user of the computer (elevated). What the exit code says, the
; README's Windows section lists; a failure is never reported as success.

Unicode true
SetCompressor /SOLID lzma
; Rights are asked for only when all users are chosen, by starting the
; installer again elevated.
RequestExecutionLevel user
ManifestDPIAware true
; A file that cannot be written stops the installation, also when silent.
AllowSkipFiles off

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include WordFunc.nsh
!include nsDialogs.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\RefVal"
; 1 (cancelled by the user) and 2 (stopped by an error) are NSIS's own.
!define EXIT_FAILED 2
!define EXIT_RUNNING 3
!define EXIT_NEWER_INSTALLED 4
!define EXIT_NOT_ELEVATED 5
!define EXIT_BAD_COMMAND_LINE 6
!define EXIT_MSI_INSTALLED 7
!define EXIT_ALL_USERS_INSTALLED 8

Name "RefVal"
OutFile "${OUTFILE}"
BrandingText "RefVal ${VERSION}"
!ifdef SIGN
  !finalize '${SIGN} "%1"'
  !uninstfinalize '${SIGN} "%1"'
!endif

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_HEADERIMAGE
!define MUI_HEADERIMAGE_RIGHT
!define MUI_HEADERIMAGE_BITMAP "${HEADER_BITMAP}"
!define MUI_HEADERIMAGE_UNBITMAP "${HEADER_BITMAP}"
!define MUI_WELCOMEFINISHPAGE_BITMAP "${SIDE_BITMAP}"
!define MUI_UNWELCOMEFINISHPAGE_BITMAP "${SIDE_BITMAP}"

Page custom ScopePageShow ScopePageLeave
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Start RefVal"
!define MUI_FINISHPAGE_RUN_FUNCTION StartRefVal
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE English

VIProductVersion ${VERSION_QUAD}
VIFileVersion ${VERSION_QUAD}
VIAddVersionKey /LANG=${LANG_ENGLISH} ProductName "RefVal"
VIAddVersionKey /LANG=${LANG_ENGLISH} ProductVersion "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} FileVersion "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} FileDescription "RefVal ${VERSION} Setup"
VIAddVersionKey /LANG=${LANG_ENGLISH} CompanyName "${VENDOR}"
VIAddVersionKey /LANG=${LANG_ENGLISH} LegalCopyright "${COPYRIGHT}"
VIAddVersionKey /LANG=${LANG_ENGLISH} OriginalFilename "RefVal-${VERSION}-win32.exe"

!include "${FILES}"

Var Scope         ; "all" or "current"
Var ScopeGiven    ; 1 when /AllUsers or /CurrentUser chose it, "page" when the page did
Var GivenFolder   ; /D=
Var ScopePage.Current
Var ScopePage.All

!macro SHARED_FUNCTIONS UN
; Starts this same program again with administrator rights (Windows asks
; the user) and the command line $R1, waits for it to end and quits with
; its exit code. Returns when Windows refused.
Function ${UN}RunElevated
  ; SHELLEXECUTEINFOW: cbSize, fMask = SEE_MASK_NOCLOSEPROCESS, hwnd, lpVerb,
  ; lpFile, lpParameters, lpDirectory, nShow = SW_SHOWNORMAL, ..., hProcess.
  System::Call '*(i 60, i 0x40, p $HWNDPARENT, w "runas", w "$EXEPATH", w "$R1", p 0, i 1, \
                   p 0, p 0, p 0, p 0, i 0, p 0, p 0) p .r0'
  System::Call 'shell32::ShellExecuteExW(p r0) i .r1'
  ${If} $1 <> 0
    System::Call '*$0(i, i, p, p, p, p, p, i, p, p, p, p, i, p, p .r2)'
    System::Free $0
    HideWindow
    System::Call 'kernel32::WaitForSingleObject(p r2, i -1)'
    System::Call 'kernel32::GetExitCodeProcess(p r2, *i .r3)'
    System::Call 'kernel32::CloseHandle(p r2)'
    SetErrorLevel $3
    Quit
  ${EndIf}
  System::Free $0
FunctionEnd

; A running RefVal.exe cannot be opened for writing. While the one in the
; folder $R0 runs, nothing is changed: a silent run ends with EXIT_RUNNING,
; an interactive one asks for it to be closed and tries again.
Function ${UN}WaitUntilClosed
  retry:
  IfFileExists "$R0\RefVal.exe" 0 done
  ClearErrors
  FileOpen $0 "$R0\RefVal.exe" a
  IfErrors 0 closed
  IfSilent stop
  MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
      "RefVal is running. Close it, then press Retry." IDRETRY retry
  stop:
  SetErrorLevel ${EXIT_RUNNING}
  Quit
  closed:
  FileClose $0
  done:
FunctionEnd
!macroend
!insertmacro SHARED_FUNCTIONS ""
!insertmacro SHARED_FUNCTIONS "un."

; The folders and registry root of $Scope. An installation already there
; stays where it is; a folder given with /D= is taken as given.
Function UseScope
  ${If} $Scope == all
    SetShellVarContext all
    StrCpy $INSTDIR "$PROGRAMFILES\RefVal"
  ${Else}
    SetShellVarContext current
    StrCpy $INSTDIR "$LOCALAPPDATA\Programs\RefVal"
  ${EndIf}
  ReadRegStr $0 SHCTX "${UNINSTALL_KEY}" InstallLocation
  ${If} $0 != ""
    StrCpy $INSTDIR $0
  ${EndIf}
  ${If} $GivenFolder != ""
    StrCpy $INSTDIR $GivenFolder
  ${EndIf}
FunctionEnd

; Stops with CODE after saying MESSAGE; a scope chosen on the page goes back to
; the page instead, to choose again.
!macro REFUSE CODE MESSAGE
  MessageBox MB_OK|MB_ICONEXCLAMATION "${MESSAGE}" /SD IDOK
  ${If} $ScopeGiven == page
    Abort
  ${EndIf}
  SetErrorLevel ${CODE}
  Quit
!macroend

; One copy of RefVal on the computer, whoever installs it. An installation
; for all users made by the MSI is its package's to upgrade or remove (a
; deployment tool or group policy would put it back); one for all users
; made by this installer serves every account, so one for the current
; user alone beside it would be a second copy with a second shortcut.
; One for the current user, under all users, is taken away by the
; installation for all users (the Section).
Function OtherInstallations
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" DisplayVersion
  ${If} $0 == ""
    Return
  ${EndIf}
  ReadRegStr $1 HKLM "${UNINSTALL_KEY}" UninstallString
  ReadRegStr $2 HKLM "${UNINSTALL_KEY}" InstallLocation
  ; The MSI's folder ends in a backslash, as Windows Installer's folders do.
  StrCpy $3 $2 1 -1
  ${If} $3 == "\"
    StrCpy $2 $2 -1
  ${EndIf}
  StrCpy $3 $1 11
  ${If} $3 == "MsiExec.exe"
    !insertmacro REFUSE ${EXIT_MSI_INSTALLED} \
        "RefVal $0 is installed for all users of this computer by its Windows Installer package \
        (RefVal-$0-win32.msi), in $2.$\n$\nUpgrade it with a newer RefVal MSI, or remove it in \
        Apps & Features first. Nothing was changed."
  ${EndIf}
  ${If} $Scope != all
    !insertmacro REFUSE ${EXIT_ALL_USERS_INSTALLED} \
        "RefVal $0 is installed for all users of this computer, in $2, and is in your Start menu \
        already.$\n$\nTo upgrade it, install for all users (/AllUsers), as an administrator. \
        Nothing was changed."
  ${EndIf}
FunctionEnd

; Once the scope is known: all users need administrator rights, and an
; installed newer version is replaced only when the user says so.
Function ScopeChosen
  Call OtherInstallations
  ${If} $Scope == all
    UserInfo::GetAccountType
    Pop $0
    ${If} $0 != "Admin"
      ${GetParameters} $R1
      StrCpy $R1 "/AllUsers $R1"
      Call RunElevated
      ${IfNot} ${Silent}
        MessageBox MB_OK|MB_ICONEXCLAMATION \
            "Installing RefVal for all users needs administrator rights."
        ${If} $ScopeGiven == page
          Abort
        ${EndIf}
      ${EndIf}
      SetErrorLevel ${EXIT_NOT_ELEVATED}
      Quit
    ${EndIf}
  ${EndIf}
  ReadRegStr $0 SHCTX "${UNINSTALL_KEY}" DisplayVersion
  ${If} $0 != ""
    ${VersionCompare} $0 ${VERSION} $1
    ${If} $1 == 1
      MessageBox MB_YESNO|MB_ICONEXCLAMATION|MB_DEFBUTTON2 \
          "RefVal $0, newer than this RefVal ${VERSION}, is installed.$\n$\n\
          Replace it with the older version?" /SD IDNO IDYES replace
      SetErrorLevel ${EXIT_NEWER_INSTALLED}
      Quit
      replace:
    ${EndIf}
  ${EndIf}
FunctionEnd

Function .onInit
  StrCpy $GivenFolder $INSTDIR
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/AllUsers" $0
  ${IfNot} ${Errors}
    StrCpy $Scope all
    StrCpy $ScopeGiven 1
  ${EndIf}
  ClearErrors
  ${GetOptions} $R0 "/CurrentUser" $0
  ${IfNot} ${Errors}
    ${If} $Scope == all
      MessageBox MB_OK|MB_ICONSTOP "Give either /AllUsers or /CurrentUser, not both." /SD IDOK
      SetErrorLevel ${EXIT_BAD_COMMAND_LINE}
      Quit
    ${EndIf}
    StrCpy $Scope current
    StrCpy $ScopeGiven 1
  ${EndIf}
  ; Without either: where RefVal is installed already (for all users when
  ; it is, which serves this user too), else for the current user, which
  ; needs no rights.
  ${If} $Scope == ""
    StrCpy $Scope current
    ReadRegStr $1 HKLM "${UNINSTALL_KEY}" DisplayVersion
    ${If} $1 != ""
      StrCpy $Scope all
    ${EndIf}
  ${EndIf}
  Call UseScope
  ${If} ${Silent}
  ${OrIf} $ScopeGiven == 1
    Call ScopeChosen
  ${EndIf}
FunctionEnd

; The Install button carries the shield of Windows' rights prompt when it
; will ask for administrator rights.
Function ScopePageShield
  Pop $0
  ${NSD_GetState} $ScopePage.All $1
  UserInfo::GetAccountType
  Pop $2
  StrCpy $3 0
  ${If} $1 == ${BST_CHECKED}
  ${AndIf} $2 != "Admin"
    StrCpy $3 1
  ${EndIf}
  GetDlgItem $0 $HWNDPARENT 1
  SendMessage $0 ${BCM_SETSHIELD} 0 $3
FunctionEnd

Function ScopePageShow
  ${If} $ScopeGiven == 1
    Abort
  ${EndIf}
  !insertmacro MUI_HEADER_TEXT "Install RefVal ${VERSION}" "Choose who is to use RefVal."
  nsDialogs::Create 1018
  Pop $0
  ReadEnvStr $1 USERNAME
  ${NSD_CreateRadioButton} 0 4u 100% 12u "Only for me ($1)"
  Pop $ScopePage.Current
  ${NSD_CreateLabel} 12u 17u -12u 18u \
      "In your own folders ($LOCALAPPDATA\Programs\RefVal); needs no administrator rights."
  Pop $0
  ${NSD_CreateRadioButton} 0 40u 100% 12u "For all users of this computer"
  Pop $ScopePage.All
  ${NSD_CreateLabel} 12u 53u -12u 18u "In Program Files; needs administrator rights."
  Pop $0
  ${NSD_CreateLabel} 0 100u 100% 24u \
      "RefVal is free software under the MIT licence, which is installed beside it as LICENSE.txt."
  Pop $0
  ${If} $Scope == all
    ${NSD_Check} $ScopePage.All
  ${Else}
    ${NSD_Check} $ScopePage.Current
  ${EndIf}
  ${NSD_OnClick} $ScopePage.Current ScopePageShield
  ${NSD_OnClick} $ScopePage.All ScopePageShield
  GetDlgItem $0 $HWNDPARENT 1
  SendMessage $0 ${WM_SETTEXT} 0 "STR:$(^InstallBtn)"
  Push $0
  Call ScopePageShield
  nsDialogs::Show
FunctionEnd

Function ScopePageLeave
  ${NSD_GetState} $ScopePage.All $0
  ${If} $0 == ${BST_CHECKED}
    StrCpy $Scope all
  ${Else}
    StrCpy $Scope current
  ${EndIf}
  StrCpy $ScopeGiven page
  Call UseScope
  Call ScopeChosen
FunctionEnd

; Started with the user's own rights also from an elevated installer:
; Explorer starts it.
Function StartRefVal
  ${If} $Scope == all
    Exec '"$WINDIR\explorer.exe" "$INSTDIR\RefVal.exe"'
  ${Else}
    Exec '"$INSTDIR\RefVal.exe"'
  ${EndIf}
FunctionEnd

Section
  ReadRegStr $R1 SHCTX "${UNINSTALL_KEY}" InstallLocation
  StrCpy $R0 $INSTDIR
  Call WaitUntilClosed
  ${If} $R1 != ""
    StrCpy $R0 $R1
    Call WaitUntilClosed
  ; The installed version is removed by its own uninstaller, so that
  ; nothing of it stays; a user's own files stay, and so their folder.
    ${If} ${FileExists} "$R1\Uninstall.exe"
      ExecWait '"$R1\Uninstall.exe" /S _?=$R1' $0
      ${If} $0 != 0
        SetErrorLevel ${EXIT_FAILED}
        Abort "The installed RefVal could not be removed (its uninstaller ended with $0)."
      ${EndIf}
      Delete "$R1\Uninstall.exe"
      RMDir "$R1"
    ${EndIf}
  ${EndIf}

  ; Installed for all users, RefVal is this user's too: the user's own
  ; installation goes, by its uninstaller, with its shortcut and entry.
  ${If} $Scope == all
    ReadRegStr $R1 HKCU "${UNINSTALL_KEY}" InstallLocation
    ${If} $R1 != ""
    ${AndIf} ${FileExists} "$R1\Uninstall.exe"
      StrCpy $R0 $R1
      Call WaitUntilClosed
      ExecWait '"$R1\Uninstall.exe" /S _?=$R1' $0
      ${If} $0 != 0
        SetErrorLevel ${EXIT_FAILED}
        Abort "Your own installation of RefVal in $R1 could not be removed (its uninstaller ended with $0)."
      ${EndIf}
      Delete "$R1\Uninstall.exe"
      RMDir "$R1"
    ${EndIf}
  ${EndIf}

  SetOutPath "$INSTDIR"
  !insertmacro InstallFiles
  WriteUninstaller "$INSTDIR\Uninstall.exe"
  CreateShortcut "$SMPROGRAMS\RefVal.lnk" "$INSTDIR\RefVal.exe"

  WriteRegStr SHCTX "${UNINSTALL_KEY}" DisplayName "RefVal"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" DisplayVersion "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" Publisher "${VENDOR}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" DisplayIcon "$INSTDIR\RefVal.exe"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" InstallLocation "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" UninstallString '"$INSTDIR\Uninstall.exe"'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" QuietUninstallString '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" NoModify 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" NoRepair 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" EstimatedSize $0
SectionEnd

; The uninstaller serves the installation in its folder: all users' when
; the computer's entry names that folder, and then it needs administrator
; rights.
Function un.onInit
  SetShellVarContext current
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" InstallLocation
  ${If} $0 == $INSTDIR
    SetShellVarContext all
    UserInfo::GetAccountType
    Pop $1
    ${If} $1 != "Admin"
      ${GetParameters} $R1
      Call un.RunElevated
      MessageBox MB_OK|MB_ICONSTOP \
          "RefVal is installed for all users: removing it needs administrator rights." /SD IDOK
      SetErrorLevel ${EXIT_NOT_ELEVATED}
      Quit
    ${EndIf}
  ${EndIf}
  StrCpy $R0 $INSTDIR
  Call un.WaitUntilClosed
FunctionEnd

Section Uninstall
  !insertmacro RemoveFiles
  Delete "$SMPROGRAMS\RefVal.lnk"
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
  ; Started as Windows starts it, the uninstaller runs from a copy in the
  ; temporary folder and can delete itself; started in place (_?=), as the
  ; installer does with the installed version's, it leaves itself behind.
  ; The copy stays with the temporary files.
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
SectionEnd
