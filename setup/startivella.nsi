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
;   /UNSAFEPARENT  install even when a folder above the target may be changed
;             by other users than administrators (refused otherwise, exit 2).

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
; Where the setup notes the folder it made and protected itself: only
; administrators may write under HKLM.
!define RECORD_KEY "Software\Startivella"
!define RECORD_VALUE "DossierProtege"
; The installed version, for deployment tools' detection rules.
!define VERSION_VALUE "Version"
; The event source of the Application log; its messages are the launcher's.
!define EVENT_KEY "SYSTEM\CurrentControlSet\Services\EventLog\Application\Startivella"
; The policy template, beside the programs for the administrator to copy
; into PolicyDefinitions (the machine's or the domain's central store).
!define POLICY_FOLDER "PolicyDefinitions"
; What each transfer took from Windows' start-up, and the launcher's
; argument that gives all of it back (0 when all went back).
!define TRANSFERS "datakeys_transferts.dat"
!define GIVE_BACK "/rendre-tout"
; Beside the programs: what the setup did that its pages would have told.
!define SETUP_LOG "installation.log"
; The accounts trusted with the program folder, besides the administrator
; who runs the setup: Administrators, SYSTEM and TrustedInstaller.
!define SID_ADMINS "S-1-5-32-544"
!define SID_SYSTEM "S-1-5-18"
!define SID_INSTALLER "S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464"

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
; The folder's data files may be used: see FolderTrusted.
Var Trusted
; /UNSAFEPARENT given, or the administrator's yes on the folder page.
Var UnsafeParentOk
; The string SID of the account running the setup.
Var SetupUser
; Where the files of an untrusted folder were put aside.
Var Aside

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
  StrCpy $UnsafeParentOk 0
  ClearErrors
  ${GetOptions} $0 "/UNSAFEPARENT" $1
  ${IfNot} ${Errors}
    StrCpy $UnsafeParentOk 1
  ${EndIf}
  Call SetupUserSid
FunctionEnd

; $SetupUser: the string SID of the account the setup runs as (empty when it
; cannot be read).
Function SetupUserSid
  StrCpy $SetupUser ""
  System::Call 'kernel32::GetCurrentProcess() p .r0'
  ; TOKEN_QUERY
  System::Call 'advapi32::OpenProcessToken(p r0, i 8, *p .r1) i .r2'
  ${IfThen} $2 == 0 ${|} Return ${|}
  System::Alloc 512
  Pop $3
  ; TokenUser: a TOKEN_USER, whose first member points to the SID.
  System::Call 'advapi32::GetTokenInformation(p r1, i 1, p r3, i 512, *i .r4) i .r2'
  ${If} $2 != 0
    System::Call '*$3(p .r4)'
    Push $4
    Call SidText
    Pop $SetupUser
  ${EndIf}
  System::Free $3
  System::Call 'kernel32::CloseHandle(p r1)'
FunctionEnd

; The SID at the address on the stack, as text (empty when it cannot be).
Function SidText
  Exch $0
  Push $1
  Push $2
  System::Call 'advapi32::ConvertSidToStringSidW(p r0, *p .r1) i .r2'
  StrCpy $0 ""
  ${If} $2 != 0
    System::Call 'kernel32::lstrcpynW(w .r0, p r1, i ${NSIS_MAX_STRLEN})'
    System::Call 'kernel32::LocalFree(p r1)'
  ${EndIf}
  Pop $2
  Pop $1
  Exch $0
FunctionEnd

; 1 when the SID at the address on the stack is one of the trusted accounts.
Function TrustedSid
  Call SidText
  Exch $0
  ${If} $0 == ""
    StrCpy $0 0
  ${ElseIf} $0 == "${SID_ADMINS}"
  ${OrIf} $0 == "${SID_SYSTEM}"
  ${OrIf} $0 == "${SID_INSTALLER}"
  ${OrIf} $0 == $SetupUser
    StrCpy $0 1
  ${Else}
    StrCpy $0 0
  ${EndIf}
  Exch $0
FunctionEnd

; Whether only the trusted accounts may change a folder, by its owner and
; the allowing entries of its access list (those that deny only take away):
; Push the path, Push the kind, Call, Pop 1 when so, 0 when not or when its
; rights cannot be read. Kind "folder", the program folder: every entry
; counts, also those only its contents inherit, and any right to write,
; delete or re-permit is too much. Kind "parent", a folder above it: only
; the entries that apply to the folder itself count, and what is too much is
; the right to delete or rename it or what it holds, or to re-permit it (a
; user may make new folders in the root of a drive: that replaces nothing).
Function SafeFolder
  Exch $1
  Exch
  Exch $0
  Push $2
  Push $3
  Push $4
  Push $5
  Push $6
  Push $7
  Push $8
  Push $9
  Push $R0
  Push $R1
  Push $R2
  ; FILE_ADD_FILE, FILE_ADD_SUBDIRECTORY, FILE_WRITE_EA, FILE_DELETE_CHILD,
  ; FILE_WRITE_ATTRIBUTES, DELETE, WRITE_DAC, WRITE_OWNER, MAXIMUM_ALLOWED,
  ; GENERIC_ALL, GENERIC_WRITE; for a parent only the deleting and
  ; re-permitting ones.
  ${If} $1 == "parent"
    StrCpy $R2 0x120D0040
  ${Else}
    StrCpy $R2 0x520D0156
  ${EndIf}
  StrCpy $9 0
  ; SE_FILE_OBJECT; OWNER_ and DACL_SECURITY_INFORMATION
  System::Call 'advapi32::GetNamedSecurityInfoW(w r0, i 1, i 5, *p .r2, p 0, *p .r3, p 0, *p .r4) i .r5'
  ${If} $5 == 0
    Push $2
    Call TrustedSid
    Pop $5
    ; No access list at all lets everyone do anything.
    ${If} $5 == 1
    ${AndIf} $3 P<> 0
      StrCpy $9 1
      ; ACL: revision, padding, size, then the number of its entries.
      System::Call '*$3(&i1, &i1, &i2, &i2 .r5)'
      StrCpy $6 0
      ${DoWhile} $6 < $5
        System::Call 'advapi32::GetAce(p r3, i r6, *p .r7) i .r2'
        ${If} $2 == 0
          StrCpy $9 0
          ${ExitDo}
        ${EndIf}
        IntOp $6 $6 + 1
        ; ACE_HEADER (type, flags, size), then the access mask.
        System::Call '*$7(&i1 .r8, &i1 .R0, &i2, i .R1)'
        IntOp $R1 $R1 & $R2
        ${IfThen} $R1 = 0 ${|} ${Continue} ${|}
        ; INHERIT_ONLY_ACE: for the folder's contents, not for a parent itself.
        IntOp $R0 $R0 & 0x08
        ${If} $1 == "parent"
        ${AndIf} $R0 <> 0
          ${Continue}
        ${EndIf}
        ; ACCESS_ALLOWED and its callback form: the SID follows the mask.
        ; The object forms (never on files) count as anyone's.
        ${If} $8 = 0
        ${OrIf} $8 = 9
          IntPtrOp $7 $7 + 8
          Push $7
          Call TrustedSid
          Pop $2
          ${If} $2 != 1
            StrCpy $9 0
            ${ExitDo}
          ${EndIf}
        ${ElseIf} $8 = 5
        ${OrIf} $8 = 11
          StrCpy $9 0
          ${ExitDo}
        ${EndIf}
      ${Loop}
    ${EndIf}
    System::Call 'kernel32::LocalFree(p r4)'
  ${EndIf}
  StrCpy $0 $9
  Pop $R2
  Pop $R1
  Pop $R0
  Pop $9
  Pop $8
  Pop $7
  Pop $6
  Pop $5
  Pop $4
  Pop $3
  Pop $2
  Exch $0
  Exch
  Pop $1
FunctionEnd

; The first folder above $INSTDIR that others than the trusted accounts may
; change, in $0 (empty when there is none): up to the root of its drive, or
; to a folder Windows itself protects (Program Files, Windows). Folders not
; made yet are passed over: they will be made, and then looked at.
Function UnsafeParent
  Push $1
  Push $2
  StrCpy $0 ""
  StrCpy $1 $INSTDIR
  ${Do}
    ${GetParent} $1 $1
    ${IfThen} $1 == "" ${|} ${ExitDo} ${|}
    ${If} $1 == $PROGRAMFILES64
    ${OrIf} $1 == $PROGRAMFILES32
    ${OrIf} $1 == $WINDIR
      ${ExitDo}
    ${EndIf}
    ; "C:" stands for the root, "C:\".
    StrCpy $2 $1 1 1
    ${If} $2 == ":"
      StrLen $2 $1
      ${If} $2 == 2
        StrCpy $1 "$1\"
      ${EndIf}
    ${EndIf}
    ${If} ${FileExists} "$1\*.*"
      Push $1
      Push "parent"
      Call SafeFolder
      Pop $2
      ${If} $2 != 1
        StrCpy $0 $1
        ${ExitDo}
      ${EndIf}
    ${EndIf}
    StrLen $2 $1
    ${IfThen} $2 <= 3 ${|} ${ExitDo} ${|}
  ${Loop}
  Pop $2
  Pop $1
FunctionEnd

; $0: 1 when the data files in $INSTDIR (the launch list, the transfers'
; records, updater.ini...) may be used as they are: the setup itself made and
; protected this folder (its record under HKLM names it), and it is still
; protected, as are the folders above it. A folder a user made, or one whose
; rights were loosened since, could hold that user's files, which would then
; decide what runs in every session and which server the updater trusts.
Function FolderTrusted
  Push $1
  StrCpy $1 0
  ClearErrors
  ReadRegStr $0 HKLM "${RECORD_KEY}" "${RECORD_VALUE}"
  ${IfNot} ${Errors}
  ${AndIf} $0 == $INSTDIR
    Push $INSTDIR
    Push "folder"
    Call SafeFolder
    Pop $0
    ${If} $0 == 1
      Call UnsafeParent
      ${IfThen} $0 == "" ${|} StrCpy $1 1 ${|}
    ${EndIf}
  ${EndIf}
  StrCpy $0 $1
  Pop $1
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

!define UNSAFE_PARENT_TEXT "D'autres utilisateurs que les administrateurs peuvent modifier le dossier $0, au-dessus de $INSTDIR : l'un d'eux pourrait y remplacer Startivella par un programme à lui, que Windows lancerait à l'ouverture de session de chaque utilisateur.$\r$\n$\r$\nChoisissez un dossier protégé, comme $PROGRAMFILES64."

; An older setup never replaces a newer Startivella, and the folders above
; the one chosen must be protected: choose another folder, or leave.
Function DirectoryLeave
  Call NewerInstalled
  ${If} $0 == 1
    MessageBox MB_OK|MB_ICONEXCLAMATION "${NEWER_TEXT}"
    Abort
  ${EndIf}
  ${If} $UnsafeParentOk != 1
    Call UnsafeParent
    ${If} $0 != ""
      MessageBox MB_YESNO|MB_ICONEXCLAMATION|MB_DEFBUTTON2 "${UNSAFE_PARENT_TEXT}$\r$\n$\r$\nInstaller quand même dans ce dossier ?" IDYES accept
      Abort
      accept:
      StrCpy $UnsafeParentOk 1
    ${EndIf}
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
  ; Only a folder whose files will be kept counts as an install to upgrade.
  Call FolderTrusted
  ${If} $0 == 1
    ClearErrors
    ReadRegStr $0 HKLM "${UNINST_KEY}" "InstallLocation"
    ${If} ${FileExists} "$INSTDIR\${LAUNCHER}"
    ${OrIf} $0 == $INSTDIR
      StrCpy $Upgrade 1
    ${EndIf}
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

; Adds the line on the stack, dated, to ${SETUP_LOG} in $INSTDIR: what a
; silent setup did that its pages would have said.
Function Log
  Exch $0
  Push $1
  Push $2
  Push $3
  Push $4
  Push $5
  Push $6
  Push $7
  Push $8
  ClearErrors
  FileOpen $1 "$INSTDIR\${SETUP_LOG}" a
  ${IfNot} ${Errors}
    FileSeek $1 0 END $2
    ${IfThen} $2 == 0 ${|} FileWriteWord $1 0xFEFF ${|}
    ${GetTime} "" "L" $2 $3 $4 $5 $6 $7 $8
    FileWriteUTF16LE $1 "$4-$3-$2 $6:$7:$8 $0$\r$\n"
    FileClose $1
  ${EndIf}
  Pop $8
  Pop $7
  Pop $6
  Pop $5
  Pop $4
  Pop $3
  Pop $2
  Pop $1
  Pop $0
FunctionEnd

; Makes the folders above $INSTDIR that are missing, so that they are
; judged as they will be; $MadeTop: the highest one made, empty when none.
Var MadeTop
Function MakeParents
  Push $1
  StrCpy $MadeTop ""
  ${GetParent} $INSTDIR $1
  ${DoWhile} $1 != ""
    ${IfThen} ${FileExists} "$1\*.*" ${|} ${ExitDo} ${|}
    StrCpy $MadeTop $1
    ${GetParent} $1 $1
  ${Loop}
  ${If} $MadeTop != ""
    ${GetParent} $INSTDIR $1
    CreateDirectory $1
  ${EndIf}
  Pop $1
FunctionEnd

; Takes away again the folders MakeParents made (they are still empty).
Function RemoveMadeParents
  Push $1
  ${If} $MadeTop != ""
    ${GetParent} $INSTDIR $1
    ${Do}
      RMDir $1
      ${IfThen} $1 == $MadeTop ${|} ${ExitDo} ${|}
      ${GetParent} $1 $1
    ${LoopUntil} $1 == ""
  ${EndIf}
  Pop $1
FunctionEnd

; Moves everything $INSTDIR holds into a new dated folder in it, $Aside,
; that only administrators and the system may open: files found in a folder
; the setup cannot vouch for are kept, for an administrator to look at, but
; never used. $Aside stays empty when there was nothing. $0: 0 when done.
Function SetAside
  Push $1
  Push $2
  Push $3
  Push $4
  Push $5
  Push $6
  Push $7
  StrCpy $Aside ""
  StrCpy $0 0
  ${GetTime} "" "L" $1 $2 $3 $4 $5 $6 $7
  StrCpy $4 "ecartes-$3-$2-$1-$5$6$7"
  ${Do}
    FindFirst $1 $2 "$INSTDIR\*"
    ${Do}
      ${If} $2 == "."
      ${OrIf} $2 == ".."
      ${OrIf} $2 == $4
        FindNext $1 $2
      ${Else}
        ${ExitDo}
      ${EndIf}
    ${Loop}
    FindClose $1
    ${IfThen} $2 == "" ${|} ${ExitDo} ${|}
    ${If} $Aside == ""
      StrCpy $Aside "$INSTDIR\$4"
      ClearErrors
      CreateDirectory $Aside
      ${If} ${Errors}
        StrCpy $0 1
        ${ExitDo}
      ${EndIf}
      ; Owned by Administrators already (ProtectFolder); what is moved into
      ; it inherits from it alone.
      nsExec::ExecToLog '"$SYSDIR\icacls.exe" "$Aside" /inheritance:r /grant:r *S-1-5-32-544:(OI)(CI)F *S-1-5-18:(OI)(CI)F /C /Q'
      Pop $0
      ${IfThen} $0 != 0 ${|} ${ExitDo} ${|}
    ${EndIf}
    ClearErrors
    Rename "$INSTDIR\$2" "$Aside\$2"
    ${If} ${Errors}
      StrCpy $0 1
      ${ExitDo}
    ${EndIf}
  ${Loop}
  Pop $7
  Pop $6
  Pop $5
  Pop $4
  Pop $3
  Pop $2
  Pop $1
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
  ; A folder above that others may change lets them put their own program
  ; where the Run value points: refused unless the administrator accepts it.
  Call MakeParents
  Call UnsafeParent
  ${If} $0 != ""
  ${AndIf} $UnsafeParentOk != 1
    MessageBox MB_OK|MB_ICONSTOP "Startivella n'a pas été installé. ${UNSAFE_PARENT_TEXT}" /SD IDOK
    Call RemoveMadeParents
    SetErrorLevel 2
    Quit
  ${EndIf}
  StrCpy $1 $0
  Call EndPrograms
  Call FolderTrusted
  StrCpy $Trusted $0

  SetOutPath "$INSTDIR"
  Call ProtectFolder
  ${If} $0 != 0
    MessageBox MB_OK|MB_ICONSTOP "Startivella n'a pas pu être installé : les droits du dossier $INSTDIR n'ont pas pu être protégés." /SD IDOK
    SetErrorLevel 2
    Quit
  ${EndIf}
  ; Once the folder is the administrators': nothing can be slipped in after
  ; the move.
  ${If} $Trusted != 1
    Call SetAside
    ${If} $0 != 0
      MessageBox MB_OK|MB_ICONSTOP "Startivella n'a pas pu être installé : les fichiers déjà dans $INSTDIR n'ont pas pu être mis à l'écart." /SD IDOK
      SetErrorLevel 2
      Quit
    ${EndIf}
    ${If} $Aside != ""
      Push "Le dossier n'était pas un dossier de Startivella protégé : ce qu'il contenait a été mis à l'écart, sans être utilisé, dans $Aside."
      Call Log
      MessageBox MB_OK|MB_ICONINFORMATION "$INSTDIR n'était pas un dossier de Startivella protégé : ce qu'il contenait (liste de démarrage, réglages de mise à jour...) pourrait venir d'un autre utilisateur. Ces fichiers ont été mis à l'écart, sans être utilisés, dans le dossier$\r$\n$Aside$\r$\nque seuls les administrateurs peuvent ouvrir.$\r$\n$\r$\nStartivella commence avec une liste de démarrage vide." /SD IDOK
    ${EndIf}
  ${EndIf}
  ${If} $1 != ""
    Push "Installé malgré le dossier $1, que d'autres utilisateurs que les administrateurs peuvent modifier (/UNSAFEPARENT)."
    Call Log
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
  SetOutPath "$INSTDIR\${POLICY_FOLDER}"
  File "${__FILEDIR__}\policies\startivella.admx"
  SetOutPath "$INSTDIR\${POLICY_FOLDER}\fr-FR"
  File "${__FILEDIR__}\policies\fr-FR\startivella.adml"
  SetOutPath "$INSTDIR\${POLICY_FOLDER}\en-US"
  File "${__FILEDIR__}\policies\en-US\startivella.adml"
  SetOutPath "$INSTDIR"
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
  ; The folder is one the setup made its own: its files may be used next time.
  WriteRegStr HKLM "${RECORD_KEY}" "${RECORD_VALUE}" "$INSTDIR"
  WriteRegStr HKLM "${RECORD_KEY}" "${VERSION_VALUE}" "${VERSION}"
  ; The launcher writes its events only where this key exists.
  WriteRegExpandStr HKLM "${EVENT_KEY}" "EventMessageFile" "$INSTDIR\${LAUNCHER}"
  WriteRegDWORD HKLM "${EVENT_KEY}" "TypesSupported" 7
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

; $0: 1 when the transfers' records hold at least one record (a line after
; their heading).
Function un.HasTransfers
  Push $1
  Push $2
  StrCpy $0 0
  ClearErrors
  FileOpen $1 "$INSTDIR\${TRANSFERS}" r
  ${IfNot} ${Errors}
    FileRead $1 $2
    ClearErrors
    FileRead $1 $2
    ${IfNot} ${Errors}
    ${AndIf} $2 != ""
      StrCpy $0 1
    ${EndIf}
    FileClose $1
  ${EndIf}
  Pop $2
  Pop $1
FunctionEnd

Section "Uninstall"
  SetRegView 64
  SetShellVarContext all
  Call un.EndPrograms

  ; Without Startivella, what its list took from Windows' start-up would no
  ; longer start at all: the installed launcher gives it back, while it is
  ; still there. Silent, the records stay, for a later install.
  Call un.HasTransfers
  ${If} $0 == 1
  ${AndIf} ${FileExists} "$INSTDIR\${LAUNCHER}"
    MessageBox MB_YESNO|MB_ICONQUESTION "Rendre à Windows les programmes que Startivella a pris à son démarrage ?$\r$\n$\r$\nWindows les lancera de nouveau lui-même à l'ouverture de session, comme avant leur transfert. Répondez Non pour les laisser dans la liste de démarrage (ils ne seront plus lancés tant que Startivella ne sera pas réinstallé)." \
      /SD IDNO IDNO transfers_kept
      ClearErrors
      ExecWait '"$INSTDIR\${LAUNCHER}" ${GIVE_BACK}' $0
      ${If} ${Errors}
      ${OrIf} $0 != 0
        MessageBox MB_OK|MB_ICONEXCLAMATION "Certains programmes n'ont pas pu être rendus à Windows : ils restent dans la liste de démarrage et dans ${TRANSFERS}." /SD IDOK
      ${EndIf}
    transfers_kept:
  ${EndIf}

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
    Delete "$INSTDIR\${TRANSFERS}"
    Delete "$INSTDIR\updater.ini"
  keep:

  DeleteRegValue HKLM "${RUN_KEY}" "${RUN_VALUE}"
  Delete "${MENU_FOLDER}\${MENU_EDITOR}"
  Delete "${MENU_FOLDER}\${MENU_UNINSTALL}"
  RMDir "${MENU_FOLDER}"
  DeleteRegKey HKLM "${UNINST_KEY}"
  DeleteRegKey HKLM "${EVENT_KEY}"
  DeleteRegValue HKLM "${RECORD_KEY}" "${VERSION_VALUE}"
  DeleteRegKey /ifempty HKLM "${RECORD_KEY}"
  Delete "$INSTDIR\${POLICY_FOLDER}\fr-FR\startivella.adml"
  Delete "$INSTDIR\${POLICY_FOLDER}\en-US\startivella.adml"
  Delete "$INSTDIR\${POLICY_FOLDER}\startivella.admx"
  RMDir "$INSTDIR\${POLICY_FOLDER}\fr-FR"
  RMDir "$INSTDIR\${POLICY_FOLDER}\en-US"
  RMDir "$INSTDIR\${POLICY_FOLDER}"
  Delete "$INSTDIR\${UNINSTALLER}"
  Delete "$INSTDIR\${SETUP_LOG}"
  ; Kept when the list or anything else of the user's is still in it, and
  ; then still protected: a new install may use what it holds.
  RMDir "$INSTDIR"
  ${IfNot} ${FileExists} "$INSTDIR\*.*"
    ClearErrors
    ReadRegStr $0 HKLM "${RECORD_KEY}" "${RECORD_VALUE}"
    ${If} $0 == $INSTDIR
      DeleteRegValue HKLM "${RECORD_KEY}" "${RECORD_VALUE}"
      DeleteRegKey /ifempty HKLM "${RECORD_KEY}"
    ${EndIf}
  ${EndIf}
SectionEnd
