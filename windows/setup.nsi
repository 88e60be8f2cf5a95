; The per-user setup of Veltrum, built by scripts/build-windows.sh:
;   makensis -DVEL_VERSION=1.0 -DVEL_VERSION4=1.0.0.0 -DVEL_STAGE=<folder> -DVEL_ICON=<ico> \
;            -DVEL_FILES=<files.nsh> -DVEL_SIZE_KB=<n> -DVEL_OUT=<setup.exe> setup.nsi
; VEL_STAGE holds what the zip holds; VEL_FILES names each of its files for the
; uninstaller (macro VEL_DELETE_FILES). No administrator rights: everything goes to
; the user's own folders and registry.
;
; Command line: /S silent, /DESKTOP also a desktop shortcut (the page's box
; otherwise), /D=<folder> another install folder. The uninstaller takes /S.

Unicode true
; The 32-bit stub cannot run everywhere this program runs (wine without 32-bit support).
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include WinMessages.nsh
!include "${VEL_FILES}"

!define VEL_NAME "Veltrum"
!define VEL_PUBLISHER "The Veltrum developers"
!define VEL_UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Veltrum"
!define VEL_RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"

Name "${VEL_NAME}"
OutFile "${VEL_OUT}"
InstallDir "$LOCALAPPDATA\Programs\Veltrum"
InstallDirRegKey HKCU "${VEL_UNINSTALL_KEY}" "InstallLocation"
BrandingText "${VEL_NAME} ${VEL_VERSION}"

VIProductVersion "${VEL_VERSION4}"
VIAddVersionKey /LANG=1033 "ProductName" "${VEL_NAME}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VEL_VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${VEL_VERSION}"
VIAddVersionKey /LANG=1033 "FileDescription" "${VEL_NAME} setup"
VIAddVersionKey /LANG=1033 "CompanyName" "${VEL_PUBLISHER}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright (c) 2026 ${VEL_PUBLISHER}"

!define MUI_ICON "${VEL_ICON}"
!define MUI_UNICON "${VEL_ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\veltrum.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Start Veltrum"
!insertmacro MUI_PAGE_LICENSE "${VEL_STAGE}/LICENSE.txt"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; --- A running copy closes as its close box closes it ---------------------------
; The main window of the copy that runs $INSTDIR\veltrum.exe gets WM_CLOSE, so it
; asks what its close box asks and saves the open project and the settings. Waits
; for that process to end; interactively the user may close it and retry. Leaves
; the error flag set when a copy still runs.
!macro VEL_CLOSE_RUNNING prefix
Function ${prefix}CloseRunning
    Push $0  ; window
    Push $1  ; process id, then handle
    Push $2  ; image path
    Push $3  ; waited (ms)
    Push $4  ; waited for a copy that is starting (ms)
    StrCpy $4 0
    ClearErrors
    retry:
    StrCpy $0 0
    next_window:
        FindWindow $0 "" "${VEL_NAME}" "" $0
        ${If} $0 == 0
            Goto none_left
        ${EndIf}
        System::Call "user32::GetWindowThreadProcessId(p r0, *i 0 r1)"
        ; SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION
        System::Call "kernel32::OpenProcess(i 0x101000, i 0, i r1) p .r1"
        ${If} $1 P= 0
            Goto next_window
        ${EndIf}
        StrCpy $2 ""
        System::Call "kernel32::QueryFullProcessImageNameW(p r1, i 0, w .r2, *i ${NSIS_MAX_STRLEN})"
        ${If} $2 != "$INSTDIR\veltrum.exe"
            System::Call "kernel32::CloseHandle(p r1)"
            Goto next_window
        ${EndIf}
        DetailPrint "Asking the running Veltrum to close"
        ; Posted, not sent: its answer may wait for the user's "Confirm".
        System::Call "user32::PostMessageW(p r0, i ${WM_CLOSE}, p 0, p 0)"
        StrCpy $3 0
        wait:
            System::Call "kernel32::WaitForSingleObject(p r1, i 500) i .r2"
            ${If} $2 != 0
                IntOp $3 $3 + 500
                ${If} $3 < 60000
                    Goto wait
                ${EndIf}
                System::Call "kernel32::CloseHandle(p r1)"
                ${If} ${Silent}
                    SetErrors
                    Goto done
                ${EndIf}
                MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
                    "Veltrum is still running. Close it (from its window or the tray menu's Quit), then choose Retry." \
                    IDRETRY retry
                SetErrors
                Goto done
            ${EndIf}
        System::Call "kernel32::CloseHandle(p r1)"
        ; Its window is gone with it: look again from the start.
        Goto retry
    none_left:
        ; The copy's marker without its window: one that is starting. Its window
        ; follows within moments; a copy that runs elsewhere keeps the marker, so
        ; the wait is short.
        System::Call "kernel32::OpenFileMappingW(i 4, i 0, w 'ApplicationTestMap') p .r1"
        ${If} $1 P<> 0
            System::Call "kernel32::CloseHandle(p r1)"
            ${If} $4 < 10000
                Sleep 250
                IntOp $4 $4 + 250
                Goto retry
            ${EndIf}
        ${EndIf}
    done:
    Pop $4
    Pop $3
    Pop $2
    Pop $1
    Pop $0
FunctionEnd
!macroend
!insertmacro VEL_CLOSE_RUNNING ""
!insertmacro VEL_CLOSE_RUNNING "un."

; --- The user's PATH ----------------------------------------------------------
; In: the list, then the folder, pushed in that order. Out: $R0 the list without
; the folder's entries (with or without a final "\", letter case aside; empty
; entries dropped), $R1 1 when it had one.
!macro VEL_PATH_WITHOUT prefix
Function ${prefix}PathWithout
    Exch $R2  ; folder
    Exch
    Exch $R3  ; list
    Push $R4  ; position
    Push $R5  ; entry
    Push $R6  ; character
    Push $R7  ; length
    StrCpy $R0 ""
    StrCpy $R1 0
    StrCpy $R4 0
    StrCpy $R5 ""
    StrLen $R7 $R3
    loop:
        ${If} $R4 < $R7
            StrCpy $R6 $R3 1 $R4
            IntOp $R4 $R4 + 1
            ${If} $R6 != ";"
                StrCpy $R5 "$R5$R6"
                Goto loop
            ${EndIf}
        ${EndIf}
        ${If} $R5 == $R2
        ${OrIf} $R5 == "$R2\"
            StrCpy $R1 1
        ${ElseIf} $R5 != ""
            ${If} $R0 == ""
                StrCpy $R0 $R5
            ${Else}
                StrCpy $R0 "$R0;$R5"
            ${EndIf}
        ${EndIf}
        StrCpy $R5 ""
        ${If} $R4 < $R7
            Goto loop
        ${EndIf}
    Pop $R7
    Pop $R6
    Pop $R5
    Pop $R4
    Pop $R3
    Pop $R2
FunctionEnd
!macroend
!insertmacro VEL_PATH_WITHOUT ""
!insertmacro VEL_PATH_WITHOUT "un."

; The user's Path as stored ($0), unexpanded; the error flag when it cannot be read
; whole (longer than this setup's strings hold), so that it is left alone.
!macro VEL_READ_PATH
    StrCpy $0 ""
    StrCpy $1 0
    ; RRF_RT_ANY | RRF_NOEXPAND, no buffer: the size in bytes, terminating zero included.
    System::Call "advapi32::RegGetValueW(p 0x80000001, w 'Environment', w 'Path', i 0x1000ffff, p 0, p 0, *i 0 r1) i .r2"
    ClearErrors
    ${If} $2 == 0
        ${If} $1 >= 2000  ; NSIS_MAX_STRLEN characters of two bytes, less room to add
            SetErrors
        ${Else}
            ReadRegStr $0 HKCU "Environment" "Path"
        ${EndIf}
    ${ElseIf} $2 != 2  ; ERROR_FILE_NOT_FOUND: no Path of the user's yet
        SetErrors
    ${EndIf}
!macroend

!macro VEL_BROADCAST_ENVIRONMENT
    SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
!macroend

Function AddToPath
    !insertmacro VEL_READ_PATH
    ${If} ${Errors}
        DetailPrint "Your PATH is too long to change here: add $INSTDIR to it yourself."
        Return
    ${EndIf}
    Push $0
    Push $INSTDIR
    Call PathWithout
    ${If} $R1 == 1
        Return
    ${EndIf}
    ; The list exactly as it was, the folder after it.
    ${If} $0 == ""
        StrCpy $0 $INSTDIR
    ${Else}
        StrCpy $1 $0 "" -1
        ${If} $1 == ";"
            StrCpy $0 "$0$INSTDIR"
        ${Else}
            StrCpy $0 "$0;$INSTDIR"
        ${EndIf}
    ${EndIf}
    WriteRegExpandStr HKCU "Environment" "Path" $0
    !insertmacro VEL_BROADCAST_ENVIRONMENT
FunctionEnd

Function un.RemoveFromPath
    !insertmacro VEL_READ_PATH
    ${If} ${Errors}
        DetailPrint "Your PATH is too long to change here: take $INSTDIR out of it yourself."
        Return
    ${EndIf}
    Push $0
    Push $INSTDIR
    Call un.PathWithout
    ${If} $R1 != 1
        Return
    ${EndIf}
    ${If} $R0 == ""
        DeleteRegValue HKCU "Environment" "Path"
    ${Else}
        WriteRegExpandStr HKCU "Environment" "Path" $R0
    ${EndIf}
    !insertmacro VEL_BROADCAST_ENVIRONMENT
FunctionEnd

; --- Install ------------------------------------------------------------------
Section "Veltrum (required)" SecProgram
    SectionIn RO
    Call CloseRunning
    ${If} ${Errors}
        DetailPrint "Veltrum is still running; nothing was changed."
        SetErrorLevel 2
        Abort "Veltrum is still running; nothing was changed."
    ${EndIf}
    ; Program files only: projects, settings and options.ini beside them stay.
    SetOutPath "$INSTDIR"
    File /r "${VEL_STAGE}/*.*"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    CreateDirectory "$SMPROGRAMS\Veltrum"
    CreateShortcut "$SMPROGRAMS\Veltrum\Veltrum.lnk" "$INSTDIR\veltrum.exe" "" \
        "$INSTDIR\veltrum.exe" 0 SW_SHOWNORMAL "" "Count working time per project"

    WriteRegStr HKCU "${VEL_UNINSTALL_KEY}" "DisplayName" "${VEL_NAME}"
    WriteRegStr HKCU "${VEL_UNINSTALL_KEY}" "DisplayVersion" "${VEL_VERSION}"
    WriteRegStr HKCU "${VEL_UNINSTALL_KEY}" "Publisher" "${VEL_PUBLISHER}"
    WriteRegStr HKCU "${VEL_UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\veltrum.exe,0"
    WriteRegStr HKCU "${VEL_UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${VEL_UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKCU "${VEL_UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKCU "${VEL_UNINSTALL_KEY}" "EstimatedSize" ${VEL_SIZE_KB}
    WriteRegDWORD HKCU "${VEL_UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${VEL_UNINSTALL_KEY}" "NoRepair" 1

    Call AddToPath
SectionEnd

Section /o "Desktop shortcut" SecDesktop
    CreateShortcut "$DESKTOP\Veltrum.lnk" "$INSTDIR\veltrum.exe" "" \
        "$INSTDIR\veltrum.exe" 0 SW_SHOWNORMAL "" "Count working time per project"
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
!insertmacro MUI_DESCRIPTION_TEXT ${SecProgram} \
    "Veltrum, veltrum-report (added to your PATH), the Start-menu shortcut and the uninstaller."
!insertmacro MUI_DESCRIPTION_TEXT ${SecDesktop} "A shortcut to Veltrum on the desktop."
!insertmacro MUI_FUNCTION_DESCRIPTION_END

Function .onInit
    ${GetParameters} $0
    ClearErrors
    ${GetOptions} $0 "/DESKTOP" $1
    ${IfNot} ${Errors}
        SectionSetFlags ${SecDesktop} ${SF_SELECTED}
    ${EndIf}
FunctionEnd

; --- Uninstall ----------------------------------------------------------------
Section "Uninstall"
    ; First, so that its close does not write the Run value again after it goes.
    Call un.CloseRunning
    ${If} ${Errors}
        SetErrorLevel 2
        Abort "Veltrum is still running; nothing was removed."
    ${EndIf}

    ; The Run value only when it starts this copy: a portable copy's stays.
    ReadRegStr $0 HKCU "${VEL_RUN_KEY}" "${VEL_NAME}"
    StrLen $1 '"$INSTDIR\veltrum.exe"'
    StrCpy $2 $0 $1
    ${If} $2 == '"$INSTDIR\veltrum.exe"'
        DeleteRegValue HKCU "${VEL_RUN_KEY}" "${VEL_NAME}"
    ${EndIf}

    !insertmacro VEL_DELETE_FILES
    Delete "$INSTDIR\uninstall.exe"
    ; The running copy's lock on its folder, which it leaves behind: it holds nothing.
    Delete "$INSTDIR\.veltrum.lock"
    RMDir "$INSTDIR\platforms"
    RMDir "$INSTDIR\styles"

    Delete "$SMPROGRAMS\Veltrum\Veltrum.lnk"
    RMDir "$SMPROGRAMS\Veltrum"
    Delete "$DESKTOP\Veltrum.lnk"

    Call un.RemoveFromPath
    DeleteRegKey HKCU "${VEL_UNINSTALL_KEY}"

    ; Never a project, the settings or the options: the folder goes only when empty.
    RMDir "$INSTDIR"
    ${If} ${FileExists} "$INSTDIR\*.*"
        DetailPrint "Your projects, settings and options are kept in $INSTDIR."
        ${IfNot} ${Silent}
            MessageBox MB_OK|MB_ICONINFORMATION \
                "Veltrum is removed. Your projects (*.velp), settings and options.ini are kept in $INSTDIR."
        ${EndIf}
    ${EndIf}
SectionEnd
