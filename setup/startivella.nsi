; Startivella's setup: a per-machine install into the 64-bit Program Files,
; its upgrade in place, and its uninstaller. Built by setup/build-setup.cmake,
; which passes:
;   VERSION   major.minor.0.revision, as in the programs' version resources
;   PAYLOAD   the folder holding _startivella.exe and updater.exe (signed when
;             the build signs)
;   ICON      the program's icon
;   OUTFILE   the setup to write
;   SIGN_UNINSTALLER  (when signing) the command that signs the file %1
;
; Command line (besides NSIS's own /S and /D=folder, which must come last):
;   /NOREG    do not register Startivella at log-on (the options page's box
;             unticked); on an upgrade it removes an existing registration.

Unicode true
Target amd64-unicode
ManifestDPIAware true
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!ifndef VERSION | PAYLOAD | ICON | OUTFILE
  !error "VERSION, PAYLOAD, ICON and OUTFILE must be defined"
!endif

; When the build signs, the uninstaller is signed too, before it is packed.
!ifdef SIGN_UNINSTALLER
  !uninstfinalize '${SIGN_UNINSTALLER}' = 0
!endif

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "nsDialogs.nsh"
!include "FileFunc.nsh"

!define PRODUCT "Startivella"
!define PUBLISHER "Startivella"
!define LAUNCHER "_startivella.exe"
!define UPDATER "updater.exe"
!define UNINSTALLER "uninstall.exe"
!define UNINST_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Startivella"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define RUN_VALUE "startivella"
!define MENU_FOLDER "$SMPROGRAMS\Startivella"
!define MENU_EDITOR "Startivella - Liste de démarrage.lnk"
!define MENU_UNINSTALL "Désinstaller Startivella.lnk"
; The class of every top-level window of both programs.
!define FORM_CLASS "Startivella.Form"
; The mark those windows carry, and the message that asks a launcher to end.
!define END_REQUEST "Startivella.Fin"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Startivella"
; An upgrade goes where the first install went, unless /D= says otherwise.
InstallDirRegKey HKLM "${UNINST_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"

; This setup's version as two 32-bit numbers, as a version resource holds it.
!searchparse /noerrors "${VERSION}" "" VER_1 "." VER_2 "." VER_3 "." VER_4
!ifndef VER_4
  !error "VERSION must have four numbers"
!endif
!define /math VER_MS_HIGH ${VER_1} << 16
!define /math VER_MS ${VER_MS_HIGH} | ${VER_2}
!define /math VER_LS_HIGH ${VER_3} << 16
!define /math VER_LS ${VER_LS_HIGH} | ${VER_4}

VIProductVersion "${VERSION}"
VIFileVersion "${VERSION}"
VIAddVersionKey /LANG=1036 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1036 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1036 "FileDescription" "Installation de Startivella"
VIAddVersionKey /LANG=1036 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1036 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1036 "LegalCopyright" "${PUBLISHER}"

!define MUI_WELCOMEPAGE_TEXT "Vous êtes sur le point d'installer Startivella ${VERSION} sur cet ordinateur, pour tous ses utilisateurs.$\r$\n$\r$\nSi Startivella est ouvert, il sera arrêté le temps de l'installation. Une liste de démarrage déjà faite et les réglages de mise à jour sont gardés tels quels.$\r$\n$\r$\n$_CLICK"
!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING

; Whether the folder already holds Startivella, and whether it was registered
; at log-on when the setup started: an upgrade keeps that registration unless
; the user changes the box.
Var Upgrade
Var WasRegistered
Var WantRegistered
Var DetectedFor
Var NoReg
Var OptionsBox

!insertmacro MUI_PAGE_WELCOME
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE DirectoryLeave
!insertmacro MUI_PAGE_DIRECTORY
Page custom OptionsShow OptionsLeave
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\${LAUNCHER}"
!define MUI_FINISHPAGE_RUN_PARAMETERS "edit"
!define MUI_FINISHPAGE_RUN_TEXT "Ouvrir l'éditeur de la liste de démarrage"
!define MUI_PAGE_CUSTOMFUNCTION_SHOW FinishShow
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "French"

; --- shared by the setup and the uninstaller ---

; Ends this session's running copies of the programs of $INSTDIR, so that
; their files can be replaced or removed. Their windows are found by class on
; the user's own desktop, which is why another user's session is never
; touched; a window counts only when its process runs the program file of
; $INSTDIR. A launcher is asked to end first, through its hidden main window,
; as at the end of a Windows session: a shown editor saves its list, then the
; program ends; one that answers but stays (its list could not be saved) is
; left running, and its program file then cannot be written, which the setup
; says. Only a launcher that does not answer, or one too old to be asked, is
; ended outright, and its tray icon (id 1 of its window) is taken away once
; it has ended, since the task bar would keep a dead one until the pointer
; passes over it. An updater is given a few seconds to end by itself (it has
; just started this setup and is sliding its notice out).
!macro END_PROGRAMS un
Function ${un}EndPrograms
  Push $0
  Push $1
  Push $2
  Push $3
  Push $4
  Push $5
  Push "|"
  StrCpy $0 0
  StrCpy $5 0
  ${Do}
    IntOp $5 $5 + 1
    ${IfThen} $5 > 500 ${|} ${ExitDo} ${|}
    System::Call 'user32::FindWindowExW(p 0, p r0, w "${FORM_CLASS}", p 0) p .r0'
    ${IfThen} $0 == 0 ${|} ${ExitDo} ${|}
    System::Call 'user32::GetWindowThreadProcessId(p r0, *i 0 r1)'
    ; PROCESS_QUERY_LIMITED_INFORMATION
    System::Call 'kernel32::OpenProcess(i 0x1000, i 0, i r1) p .r2'
    ${IfThen} $2 == 0 ${|} ${Continue} ${|}
    StrCpy $4 1024
    System::Call 'kernel32::QueryFullProcessImageNameW(p r2, i 0, w .r3, *i r4 r4) i .r4'
    System::Call 'kernel32::CloseHandle(p r2)'
    ${If} $3 == "$INSTDIR\${LAUNCHER}"
      ; The hidden main window of a launcher that can be asked (2); its other
      ; windows (1) go with it; a window without the mark is an older one's.
      System::Call 'user32::GetPropW(p r0, w "${END_REQUEST}") p .r4'
      ${If} $4 == 2
        Push $0
        Push "P$1"
      ${ElseIf} $4 == 0
        Push $0
        Push "L$1"
      ${EndIf}
    ${ElseIf} $3 == "$INSTDIR\${UPDATER}"
      Push $0
      Push "U$1"
    ${EndIf}
  ${Loop}
  ${Do}
    Pop $1
    ${IfThen} $1 == "|" ${|} ${ExitDo} ${|}
    Pop $0
    StrCpy $3 $1 1
    StrCpy $1 $1 "" 1
    ; PROCESS_TERMINATE | SYNCHRONIZE
    System::Call 'kernel32::OpenProcess(i 0x100001, i 0, i r1) p .r2'
    ${IfThen} $2 == 0 ${|} ${Continue} ${|}
    StrCpy $4 258
    ${If} $3 == "U"
      System::Call 'kernel32::WaitForSingleObject(p r2, i 5000) i .r4'
    ${ElseIf} $3 == "P"
      ; SMTO_ABORTIFHUNG; the launcher replies 1 before it saves.
      System::Call 'user32::RegisterWindowMessageW(w "${END_REQUEST}") i .r5'
      System::Call 'user32::SendMessageTimeoutW(p r0, i r5, p 0, p 0, i 2, i 10000, *p 0 r5) p .r4'
      ${If} $4 <> 0
      ${AndIf} $5 == 1
        System::Call 'kernel32::WaitForSingleObject(p r2, i 10000) i .r4'
        StrCpy $4 0
      ${Else}
        StrCpy $4 258
      ${EndIf}
    ${EndIf}
    ; WAIT_TIMEOUT: still running.
    ${If} $4 == 258
      DetailPrint "Arrêt de $3 $1"
      System::Call 'kernel32::TerminateProcess(p r2, i 0)'
      System::Call 'kernel32::WaitForSingleObject(p r2, i 10000) i .r4'
      ${If} $4 == 0
      ${AndIf} $3 != "U"
        System::Alloc 976
        Pop $5
        ; NOTIFYICONDATAW: cbSize, padding, hWnd, uID = 1; the rest zero.
        System::Call '*$5(i 976, i 0, p r0, i 1)'
        System::Call 'shell32::Shell_NotifyIconW(i 2, p r5) i .r4'
        System::Free $5
      ${EndIf}
    ${EndIf}
    System::Call 'kernel32::CloseHandle(p r2)'
  ${Loop}
  Pop $5
  Pop $4
  Pop $3
  Pop $2
  Pop $1
  Pop $0
FunctionEnd
!macroend
!insertmacro END_PROGRAMS ""
!insertmacro END_PROGRAMS "un."

; --- the setup ---

Function .onInit
  SetRegView 64
  SetShellVarContext all
  StrCpy $NoReg 0
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/NOREG" $1
  ${IfNot} ${Errors}
    StrCpy $NoReg 1
  ${EndIf}
FunctionEnd

; Sets $0 to 1 when $INSTDIR holds a newer Startivella than this setup's
; (by the launcher's version resource), and $1 to that version.
Function NewerInstalled
  StrCpy $0 0
  ClearErrors
  GetDLLVersion "$INSTDIR\${LAUNCHER}" $R0 $R1
  IfErrors done
  IntCmpU $R0 ${VER_MS} 0 done newer
  IntCmpU $R1 ${VER_LS} done done newer
  newer:
    StrCpy $0 1
    IntOp $R2 $R0 >> 16
    IntOp $R2 $R2 & 0xFFFF
    IntOp $R3 $R0 & 0xFFFF
    IntOp $R4 $R1 >> 16
    IntOp $R4 $R4 & 0xFFFF
    IntOp $R5 $R1 & 0xFFFF
    StrCpy $1 "$R2.$R3.$R4.$R5"
  done:
FunctionEnd

!define NEWER_TEXT "Une version plus récente de Startivella ($1) est déjà installée dans $INSTDIR.$\r$\n$\r$\nCette installation de la version ${VERSION} ne la remplacera pas."

; An older setup never replaces a newer Startivella: choose another folder, or leave.
Function DirectoryLeave
  Call NewerInstalled
  ${If} $0 == 1
    MessageBox MB_OK|MB_ICONEXCLAMATION "${NEWER_TEXT}"
    Abort
  ${EndIf}
FunctionEnd

; Looks at $INSTDIR once it is final: is Startivella there already, and is
; it registered at log-on? Sets the box's default from that.
Function Detect
  ${If} $DetectedFor == $INSTDIR
    Return
  ${EndIf}
  StrCpy $DetectedFor $INSTDIR
  StrCpy $Upgrade 0
  ClearErrors
  ReadRegStr $0 HKLM "${UNINST_KEY}" "InstallLocation"
  ${If} ${FileExists} "$INSTDIR\${LAUNCHER}"
  ${OrIf} $0 == $INSTDIR
    StrCpy $Upgrade 1
  ${EndIf}
  StrCpy $WasRegistered 0
  ClearErrors
  ReadRegStr $0 HKLM "${RUN_KEY}" "${RUN_VALUE}"
  ${IfNot} ${Errors}
    StrCpy $WasRegistered 1
  ${EndIf}
  ${If} $NoReg == 1
    StrCpy $WantRegistered 0
  ${ElseIf} $Upgrade == 1
    StrCpy $WantRegistered $WasRegistered
  ${Else}
    StrCpy $WantRegistered 1
  ${EndIf}
FunctionEnd

Function OptionsShow
  Call Detect
  !insertmacro MUI_HEADER_TEXT "Options" "Choisissez quand Startivella s'ouvre."
  nsDialogs::Create 1018
  Pop $0
  ${If} $0 == error
    Abort
  ${EndIf}
  ${NSD_CreateCheckbox} 0 0 100% 12u "Lancer Startivella au démarrage de Windows"
  Pop $OptionsBox
  ${If} $WantRegistered == 1
    ${NSD_Check} $OptionsBox
  ${EndIf}
  ${NSD_CreateLabel} 12u 16u -12u 36u "À chaque ouverture de session, pour tous les utilisateurs de cet ordinateur, Startivella ouvrira l'un après l'autre les programmes de sa liste de démarrage."
  Pop $0
  ${If} $Upgrade == 1
    ${NSD_CreateLabel} 0 64u 100% 36u "Startivella est déjà installé dans ce dossier : ses programmes seront remplacés, sa liste de démarrage et ses réglages seront gardés tels quels."
    Pop $0
  ${EndIf}
  nsDialogs::Show
FunctionEnd

Function OptionsLeave
  ${NSD_GetState} $OptionsBox $0
  ${If} $0 == ${BST_CHECKED}
    StrCpy $WantRegistered 1
  ${Else}
    StrCpy $WantRegistered 0
  ${EndIf}
FunctionEnd

; The editor is offered on a first install, where the list is still empty.
Function FinishShow
  ${If} $Upgrade == 1
    ${NSD_Uncheck} $mui.FinishPage.Run
  ${EndIf}
FunctionEnd

; Sets the "run as administrator" flag of the shortcut $0: bit 0x2000 of the
; link flags (SLDF_RUNAS_USER), the four bytes at offset 0x14 of a .lnk file.
Function SetRunAsAdministrator
  ClearErrors
  FileOpen $1 $0 a
  ${If} ${Errors}
    Return
  ${EndIf}
  FileSeek $1 21 SET
  FileReadByte $1 $2
  IntOp $2 $2 | 0x20
  FileSeek $1 21 SET
  FileWriteByte $1 $2
  FileClose $1
FunctionEnd

; The command of the Run value, as the list editor's check box writes it: the
; full path of the launcher, quoted when it holds a blank.
Function LauncherCommand
  StrCpy $0 "$INSTDIR\${LAUNCHER}"
  StrCpy $1 0
  ${Do}
    StrCpy $2 $0 1 $1
    ${IfThen} $2 == "" ${|} ${ExitDo} ${|}
    ${If} $2 == " "
      StrCpy $0 '"$0"'
      ${ExitDo}
    ${EndIf}
    IntOp $1 $1 + 1
  ${Loop}
FunctionEnd

; What the folder holds runs in every user's session: only administrators
; (and the system) may change it, users may read and run it. A folder
; outside Program Files (/D=) inherits rights that let any user write, and
; one made beforehand by a user is that user's: so the owner becomes the
; Administrators group, rights set by hand are dropped, and the folder stops
; inheriting from its parent. The groups are named by their well-known SIDs,
; whose names differ from one language of Windows to another. $0: 0 when done.
Function ProtectFolder
  nsExec::ExecToLog '"$SYSDIR\icacls.exe" "$INSTDIR" /setowner *S-1-5-32-544 /T /C /Q'
  Pop $0
  ${If} $0 != 0
    Return
  ${EndIf}
  nsExec::ExecToLog '"$SYSDIR\icacls.exe" "$INSTDIR" /reset /T /C /Q'
  Pop $0
  ${If} $0 != 0
    Return
  ${EndIf}
  nsExec::ExecToLog '"$SYSDIR\icacls.exe" "$INSTDIR" /inheritance:r /grant:r *S-1-5-32-544:(OI)(CI)F *S-1-5-18:(OI)(CI)F *S-1-5-32-545:(OI)(CI)RX /C /Q'
  Pop $0
FunctionEnd

Section "Startivella"
  SetRegView 64
  SetShellVarContext all
  ; Silent, the refusal is told by the exit code only.
  Call NewerInstalled
  ${If} $0 == 1
    MessageBox MB_OK|MB_ICONEXCLAMATION "${NEWER_TEXT}" /SD IDOK
    SetErrorLevel 3
    Quit
  ${EndIf}
  Call Detect
  Call EndPrograms

  SetOutPath "$INSTDIR"
  Call ProtectFolder
  ${If} $0 != 0
    MessageBox MB_OK|MB_ICONSTOP "Startivella n'a pas pu être installé : les droits du dossier $INSTDIR n'ont pas pu être protégés." /SD IDOK
    SetErrorLevel 2
    Quit
  ${EndIf}
  SetOverwrite on
  ; Only the programs are written: the launch list, the date of the last
  ; update check and updater.ini are never touched.
  ClearErrors
  File "${PAYLOAD}\${LAUNCHER}"
  File "${PAYLOAD}\${UPDATER}"
  ${If} ${Errors}
    MessageBox MB_OK|MB_ICONSTOP "Startivella n'a pas pu être installé : un de ses programmes n'a pas pu être écrit dans $INSTDIR." /SD IDOK
    SetErrorLevel 2
    Quit
  ${EndIf}
  ClearErrors
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"
  ${If} ${Errors}
    MessageBox MB_OK|MB_ICONSTOP "Startivella n'a pas pu être installé : le programme de désinstallation n'a pas pu être écrit dans $INSTDIR." /SD IDOK
    SetErrorLevel 2
    Quit
  ${EndIf}

  ; The registration at log-on: written on a first install when wanted; on an
  ; upgrade only when the user changed the box (or gave /NOREG).
  ${If} $WantRegistered == 1
    ${If} $Upgrade == 0
    ${OrIf} $WasRegistered == 0
      Call LauncherCommand
      WriteRegStr HKLM "${RUN_KEY}" "${RUN_VALUE}" $0
    ${EndIf}
  ${ElseIf} $WasRegistered == 1
    DeleteRegValue HKLM "${RUN_KEY}" "${RUN_VALUE}"
  ${EndIf}

  CreateDirectory "${MENU_FOLDER}"
  CreateShortCut "${MENU_FOLDER}\${MENU_EDITOR}" "$INSTDIR\${LAUNCHER}" "edit" "$INSTDIR\${LAUNCHER}" 0 \
    SW_SHOWNORMAL "" "Modifier la liste des programmes que Startivella ouvre au démarrage"
  StrCpy $0 "${MENU_FOLDER}\${MENU_EDITOR}"
  Call SetRunAsAdministrator
  CreateShortCut "${MENU_FOLDER}\${MENU_UNINSTALL}" "$INSTDIR\${UNINSTALLER}" "" "$INSTDIR\${UNINSTALLER}" 0

  WriteRegStr HKLM "${UNINST_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINST_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINST_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINST_KEY}" "DisplayIcon" "$INSTDIR\${LAUNCHER},0"
  WriteRegStr HKLM "${UNINST_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr HKLM "${UNINST_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  WriteRegStr HKLM "${UNINST_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegDWORD HKLM "${UNINST_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINST_KEY}" "NoRepair" 1
  ; In KiB, as the list of programs expects.
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINST_KEY}" "EstimatedSize" $0
SectionEnd

; --- the uninstaller ---

Function un.onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Section "Uninstall"
  SetRegView 64
  SetShellVarContext all
  Call un.EndPrograms

  Delete "$INSTDIR\${LAUNCHER}"
  Delete "$INSTDIR\${UPDATER}"
  Delete "$INSTDIR\LastDateCheckUpdate.txt"
  ; Setups the updater downloaded.
  Delete "$INSTDIR\setup_startivella*.exe"
  ; Where the updater keeps them and the date when the program folder is
  ; read-only to the user: the folder of the user who uninstalls (other users'
  ; folders are theirs).
  SetShellVarContext current
  Delete "$LOCALAPPDATA\Startivella\LastDateCheckUpdate.txt"
  Delete "$LOCALAPPDATA\Startivella\setup_startivella*.exe"
  Delete "$LOCALAPPDATA\Startivella\SetupsRefuses.txt"
  Delete "$LOCALAPPDATA\Startivella\demarrages_doubles.txt"
  Delete "$LOCALAPPDATA\Startivella\trace.log"
  RMDir "$LOCALAPPDATA\Startivella"
  SetShellVarContext all
  MessageBox MB_YESNO|MB_ICONQUESTION|MB_DEFBUTTON2 \
    "Supprimer aussi la liste de démarrage (datakeys_launch.dat) et les réglages de mise à jour (updater.ini) ?$\r$\n$\r$\nRépondez Non pour les garder en vue d'une nouvelle installation." \
    /SD IDNO IDNO keep
    Delete "$INSTDIR\datakeys_launch.dat"
    ; What each transfer took from Windows' start-up, for the list's entries.
    Delete "$INSTDIR\datakeys_transferts.dat"
    Delete "$INSTDIR\updater.ini"
  keep:

  DeleteRegValue HKLM "${RUN_KEY}" "${RUN_VALUE}"
  Delete "${MENU_FOLDER}\${MENU_EDITOR}"
  Delete "${MENU_FOLDER}\${MENU_UNINSTALL}"
  RMDir "${MENU_FOLDER}"
  DeleteRegKey HKLM "${UNINST_KEY}"
  Delete "$INSTDIR\${UNINSTALLER}"
  ; Kept when the list or anything else of the user's is still in it.
  RMDir "$INSTDIR"
SectionEnd
