; The installer of the Windows client: a per-user install that needs no administrator.
;
;   makensis -DVERSION=1.0.0 -DRELEASE=<folder of Orvanekf.exe, msg.wav, exit.jpg>
;            -DASSETS=<assets folder> -DOUTFILE=<installer>
;            -DDEFAULT_ADDRESS=<the help desk the client is built for> Orvanekf.nsi
;
; It installs into %LOCALAPPDATA%\Programs\Orvanekf (or the folder given with /D=), which the
; agent can write, so the settings file Orvanekf.ini stays beside the client as ever. It adds a
; Start menu shortcut and registers its uninstaller under HKCU, where Windows lists the
; programs of the user.
;
; Silent use: "Orvanekf-setup-<version>.exe /S" installs, "Uninstall.exe /S" uninstalls. The
; uninstaller asks whether to keep the settings file; silent, it keeps it (the question's
; default), unless given /REMOVESETTINGS. With the client running, both ask the agent to exit
; it first; silent, they give up with exit status 2 and change nothing.
;
; The help desk's address: a page of the installer (filled with the address the settings file
; already names, else the client's built-in one), or silently "/ADDRESS=https://host/Lumrek/".
; It goes into [Server] Address of Orvanekf.ini; every other line of an existing file stays. A
; silent install without /ADDRESS= leaves the file alone.
;
; The start at sign-in: a page with the choice (ticked when the client starts at sign-in
; already), or silently "/AUTOSTART=1" (and "/AUTOSTART=0" to stop it). It is the value
; Orvanekf under the user's Run key; the uninstaller removes it. A silent install without
; /AUTOSTART= leaves the value as it is, so a silent upgrade changes nothing.

Unicode true
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma

!ifndef VERSION | RELEASE | ASSETS | OUTFILE | DEFAULT_ADDRESS
    !error "VERSION, RELEASE, ASSETS, OUTFILE and DEFAULT_ADDRESS must be defined (-DNAME=value)"
!endif

!define CAPTION "Orvane在线客服客户端"
!define PUBLISHER "The Orvanekf developers"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Orvanekf"
!define SHORTCUT "$SMPROGRAMS\${CAPTION}.lnk"
; The client's single-instance mutex (Win32Platform.cpp).
!define INSTANCE_MUTEX "Local\Orvanekf"
!define SYNCHRONIZE 0x00100000

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"
!include "nsDialogs.nsh"

Name "${CAPTION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Orvanekf"
; A second install goes where the first one went.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
ShowInstDetails nevershow
ShowUninstDetails nevershow

!define MUI_ICON "${ASSETS}/Orvanekf.ico"
!define MUI_UNICON "${ASSETS}/Orvanekf.ico"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\Orvanekf.exe"

!insertmacro MUI_PAGE_DIRECTORY
Page custom AddressPage AddressPageLeave
Page custom AutostartPage AutostartPageLeave
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

; The agents' own language first; the installer speaks the user's language where it has it.
!insertmacro MUI_LANGUAGE "SimpChinese"
!insertmacro MUI_LANGUAGE "English"

LangString ClientRunning ${LANG_SIMPCHINESE} "${CAPTION}正在运行。请先从托盘菜单退出它，然后点击“重试”。"
LangString ClientRunning ${LANG_ENGLISH} "${CAPTION} is running. Exit it from its tray menu first, then choose Retry."
LangString KeepSettings ${LANG_SIMPCHINESE} "保留登录窗口的位置设置（Orvanekf.ini），以便重新安装后继续使用吗？"
LangString KeepSettings ${LANG_ENGLISH} "Keep the saved position of the login window (Orvanekf.ini) for a later install?"

LangString AddressTitle ${LANG_SIMPCHINESE} "客服系统地址"
LangString AddressTitle ${LANG_ENGLISH} "Help desk address"
LangString AddressSubtitle ${LANG_SIMPCHINESE} "客户端连接的客服系统。"
LangString AddressSubtitle ${LANG_ENGLISH} "The help desk the client connects to."
LangString AddressHelp ${LANG_SIMPCHINESE} "请输入客服系统的地址：主机名（例如 helpdesk.example.com），或完整地址（例如 https://helpdesk.example.com/Lumrek/）。它会写入 Orvanekf.ini 的 [Server] 节。"
LangString AddressHelp ${LANG_ENGLISH} "Enter the help desk's address: its host (helpdesk.example.com, say), or the whole address (https://helpdesk.example.com/Lumrek/). It goes into section [Server] of Orvanekf.ini."

LangString AutostartTitle ${LANG_SIMPCHINESE} "登录时启动"
LangString AutostartTitle ${LANG_ENGLISH} "Start at sign-in"
LangString AutostartSubtitle ${LANG_SIMPCHINESE} "不错过任何等待中的访客。"
LangString AutostartSubtitle ${LANG_ENGLISH} "So that no waiting visitor goes unseen."
LangString AutostartChoice ${LANG_SIMPCHINESE} "登录 Windows 时自动启动${CAPTION}"
LangString AutostartChoice ${LANG_ENGLISH} "Start ${CAPTION} when I sign in to Windows"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductName" "${CAPTION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileDescription" "${CAPTION} Setup"
VIAddVersionKey /LANG=${LANG_ENGLISH} "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "LegalCopyright" "${PUBLISHER}"

; Waits until the client is not running: a running client holds Orvanekf.exe open, and an
; uninstall would leave it behind. Silent, there is nobody to ask, so the setup gives up.
!macro WAIT_FOR_CLIENT_EXIT
    ${Do}
        System::Call 'kernel32::OpenMutexW(i ${SYNCHRONIZE}, i 0, w "${INSTANCE_MUTEX}") p .r0'
        ${If} $0 = 0
            ${Break}
        ${EndIf}
        System::Call 'kernel32::CloseHandle(p r0)'
        MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(ClientRunning)" /SD IDCANCEL IDRETRY +2
        Abort
    ${Loop}
!macroend

; --- the help desk's address ------------------------------------------------------------------

Var ServerAddress
; 1 when the address is to be written: given with /ADDRESS=, or confirmed on the page.
Var WriteAddress
Var AddressField

; /ADDRESS=VALUE or /ADDRESS="VALUE": FileFunc's GetOptions cannot be used, since it ends a value
; at the next "/", and an address is full of them. A bare value ends at the first space.
Function ReadAddressOption
    StrCpy $WriteAddress 0
    ${GetParameters} $0
    StrLen $1 $0
    StrCpy $2 0
    ${Do}
        ${If} $2 >= $1
            Return
        ${EndIf}
        StrCpy $3 $0 9 $2
        ${If} $3 == "/ADDRESS="
            ${Break}
        ${EndIf}
        IntOp $2 $2 + 1
    ${Loop}
    IntOp $2 $2 + 9
    StrCpy $3 $0 "" $2
    StrCpy $4 " "
    StrCpy $5 $3 1
    ${If} $5 == '"'
        StrCpy $3 $3 "" 1
        StrCpy $4 '"'
    ${EndIf}
    StrLen $1 $3
    StrCpy $2 0
    ${Do}
        ${If} $2 >= $1
            ${Break}
        ${EndIf}
        StrCpy $5 $3 1 $2
        ${If} $5 == $4
            ${Break}
        ${EndIf}
        IntOp $2 $2 + 1
    ${Loop}
    StrCpy $ServerAddress $3 $2
    StrCpy $WriteAddress 1
FunctionEnd

Function AddressPage
    ${If} $WriteAddress = 0
        ReadINIStr $ServerAddress "$INSTDIR\Orvanekf.ini" "Server" "Address"
        ${If} $ServerAddress == ""
            StrCpy $ServerAddress "${DEFAULT_ADDRESS}"
        ${EndIf}
    ${EndIf}
    !insertmacro MUI_HEADER_TEXT "$(AddressTitle)" "$(AddressSubtitle)"
    nsDialogs::Create 1018
    Pop $0
    ${NSD_CreateLabel} 0 0 100% 40u "$(AddressHelp)"
    Pop $0
    ${NSD_CreateText} 0 44u 100% 12u "$ServerAddress"
    Pop $AddressField
    nsDialogs::Show
FunctionEnd

Function AddressPageLeave
    ${NSD_GetText} $AddressField $ServerAddress
    StrCpy $WriteAddress 1
FunctionEnd

; --- the start at sign-in -----------------------------------------------------------------------

!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define RUN_VALUE "Orvanekf"

; 1: write the Run value, 0: remove it, "": leave it as it is (a silent install without the
; option).
Var Autostart
Var AutostartBox

Function ReadAutostartOption
    StrCpy $Autostart ""
    ${GetParameters} $0
    ; An option that is not there gives "", as any value but 1 and 0 does: nothing changes.
    ${GetOptions} $0 "/AUTOSTART=" $1
    ${If} $1 == "1"
        StrCpy $Autostart 1
    ${ElseIf} $1 == "0"
        StrCpy $Autostart 0
    ${EndIf}
FunctionEnd

Function AutostartPage
    !insertmacro MUI_HEADER_TEXT "$(AutostartTitle)" "$(AutostartSubtitle)"
    nsDialogs::Create 1018
    Pop $0
    ${NSD_CreateCheckbox} 0 0 100% 12u "$(AutostartChoice)"
    Pop $AutostartBox
    ${If} $Autostart == ""
        ReadRegStr $0 HKCU "${RUN_KEY}" "${RUN_VALUE}"
        ${If} $0 != ""
            ${NSD_Check} $AutostartBox
        ${EndIf}
    ${ElseIf} $Autostart == 1
        ${NSD_Check} $AutostartBox
    ${EndIf}
    nsDialogs::Show
FunctionEnd

Function AutostartPageLeave
    ${NSD_GetState} $AutostartBox $0
    ${If} $0 == ${BST_CHECKED}
        StrCpy $Autostart 1
    ${Else}
        StrCpy $Autostart 0
    ${EndIf}
FunctionEnd

Section "-Autostart"
    ${If} $Autostart == 1
        WriteRegStr HKCU "${RUN_KEY}" "${RUN_VALUE}" '"$INSTDIR\Orvanekf.exe"'
    ${ElseIf} $Autostart == 0
        DeleteRegValue HKCU "${RUN_KEY}" "${RUN_VALUE}"
    ${EndIf}
SectionEnd

Section "-un.Autostart"
    DeleteRegValue HKCU "${RUN_KEY}" "${RUN_VALUE}"
SectionEnd

; --- start and end -----------------------------------------------------------------------------

Function .onInit
    !insertmacro WAIT_FOR_CLIENT_EXIT
    Call ReadAddressOption
    Call ReadAutostartOption
FunctionEnd

Function un.onInit
    !insertmacro WAIT_FOR_CLIENT_EXIT
FunctionEnd

Section "Orvanekf"
    SetOutPath "$INSTDIR"
    File "${RELEASE}/Orvanekf.exe"
    File "${RELEASE}/msg.wav"
    File "${RELEASE}/exit.jpg"
    WriteUninstaller "$INSTDIR\Uninstall.exe"

    CreateShortcut "${SHORTCUT}" "$INSTDIR\Orvanekf.exe" "" "$INSTDIR\Orvanekf.exe" 0

    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${CAPTION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Orvanekf.exe,0"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; The profile call changes the one key and keeps every other line of the file; an empty address
; leaves the file alone, so the client's built-in one applies.
Section "-ServerAddress"
    ${If} $WriteAddress = 1
    ${AndIf} $ServerAddress != ""
        WriteINIStr "$INSTDIR\Orvanekf.ini" "Server" "Address" "$ServerAddress"
    ${EndIf}
SectionEnd

Section "Uninstall"
    ; Only what the installer put there goes: the folder may be one the agent chose and holds
    ; other files, so nothing is removed by a pattern or with its folder.
    Delete "$INSTDIR\Orvanekf.exe"
    Delete "$INSTDIR\msg.wav"
    Delete "$INSTDIR\exit.jpg"
    Delete "$INSTDIR\Uninstall.exe"

    ${If} ${FileExists} "$INSTDIR\Orvanekf.ini"
        ${GetParameters} $0
        ClearErrors
        ${GetOptions} $0 "/REMOVESETTINGS" $1
        ${If} ${Errors}
            MessageBox MB_YESNO|MB_ICONQUESTION "$(KeepSettings)" /SD IDYES IDYES keep
        ${EndIf}
        Delete "$INSTDIR\Orvanekf.ini"
        keep:
    ${EndIf}
    ; Removed only when nothing is left in it.
    RMDir "$INSTDIR"

    Delete "${SHORTCUT}"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd

; --- The browser's document mode ------------------------------------------------------------
; Left to itself, the WebBrowser control in the client shows every page in its oldest
; compatibility mode; a value named after the executable under the user's FeatureControl key
; opts the client into the current one. The client writes it itself at start-up where it is
; missing; the installer does the same, so the first start already finds it. A value that is
; there already is the administrator's or the user's own choice and stands, whatever its type;
; the uninstaller removes the value only while it still holds the installer's mode.

!define EMULATION_KEY "Software\Microsoft\Internet Explorer\Main\FeatureControl\FEATURE_BROWSER_EMULATION"
!define EMULATION_VALUE "Orvanekf.exe"
; The current engine's own mode for every page (BrowserEmulation.h).
!define MODERN_MODE 11001
!define HKEY_CURRENT_USER 0x80000001
!define RRF_RT_ANY 0x0000ffff
!define ERROR_FILE_NOT_FOUND 2

Section "-BrowserEmulation"
    ; ReadRegDWORD fails for a value of another type as for a missing one; the system's own
    ; call tells the two apart.
    System::Call 'advapi32::RegGetValueW(p ${HKEY_CURRENT_USER}, w "${EMULATION_KEY}", w "${EMULATION_VALUE}", i ${RRF_RT_ANY}, p 0, p 0, p 0) i .r0'
    ${If} $0 = ${ERROR_FILE_NOT_FOUND}
        WriteRegDWORD HKCU "${EMULATION_KEY}" "${EMULATION_VALUE}" ${MODERN_MODE}
    ${EndIf}
SectionEnd

Section "-un.BrowserEmulation"
    ClearErrors
    ReadRegDWORD $0 HKCU "${EMULATION_KEY}" "${EMULATION_VALUE}"
    ${IfNot} ${Errors}
    ${AndIf} $0 = ${MODERN_MODE}
        DeleteRegValue HKCU "${EMULATION_KEY}" "${EMULATION_VALUE}"
        ; The key goes too when nothing else is in it: a new user's profile has none.
        DeleteRegKey /ifempty HKCU "${EMULATION_KEY}"
    ${EndIf}
SectionEnd
