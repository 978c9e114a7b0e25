; SPDX-License-Identifier: GPL-3.0-or-later
; Pelorin's Windows installer: a per-user install that needs no administrator, a Start-menu
; shortcut (and a desktop one the user may untick) that starts Pelorin in %APPDATA%\Pelorin, where
; its results file lives, and an uninstaller that keeps the user's results and settings unless
; asked to remove them. Neither writes while Pelorin runs: each asks to close it first.
; Built by make_installer.sh beside it, which defines VERSION, EXE, ICON, LICENSE, PICTURE and
; OUTFILE.
;   /S installs silently; "%LOCALAPPDATA%\Programs\Pelorin\uninstall.exe" /S removes silently,
;   keeping the results and the settings, and /S /REMOVEDATA removes them too. A silent run that
;   meets a running Pelorin changes nothing and ends with status 2.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
ManifestDPIAware true
RequestExecutionLevel user

!define PRODUCT "Pelorin"
!define MAKER "Tumbleroot Studio"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Pelorin"
!define SETTINGS_KEY "software\Pelorin"
; The program's single-instance lock: its holder keeps it open, so it cannot be deleted then.
!define LOCK_FOLDER "$LOCALAPPDATA\Pelorin"
!define LOCK_FILE "${LOCK_FOLDER}\pelorin.lock"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Pelorin"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "CompanyName" "${MAKER}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} ${VERSION} setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright 2004 ${MAKER}. GPL-3.0-or-later."

; A file that cannot be written fails the install rather than being skipped.
AllowSkipFiles off

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "Sections.nsh"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_WELCOMEFINISHPAGE_BITMAP "${PICTURE}"
!define MUI_UNWELCOMEFINISHPAGE_BITMAP "${PICTURE}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\pelorin.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Start Pelorin"
!define MUI_FINISHPAGE_RUN_FUNCTION StartPelorin

!insertmacro MUI_PAGE_WELCOME
!define MUI_LICENSEPAGE_TEXT_TOP "Pelorin is free software under the GNU General Public License, version 3 or later."
!insertmacro MUI_PAGE_LICENSE "${LICENSE}"
!insertmacro MUI_PAGE_COMPONENTS
; Broken into lines here: Wine wraps NSIS's own text for a narrower font than it draws, which
; clipped "Browse and" at the page's edge.
!define MUI_DIRECTORYPAGE_TEXT_TOP "Setup will install Pelorin in the folder below.$\r$\nTo install \
it in another folder, click Browse and choose it.$\r$\nClick Install to start the installation."
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH

!define MUI_UNCONFIRMPAGE_TEXT_TOP "Pelorin will be removed from your computer. Your exam results \
(%APPDATA%\Pelorin\tkLib.dll) and settings (HKEY_CURRENT_USER\software\Pelorin) stay, so that a \
later install finds them, unless you choose to remove them on the next page."
!insertmacro MUI_UNPAGE_CONFIRM
!define MUI_COMPONENTSPAGE_TEXT_TOP "Pelorin itself is always removed. Your exam results and \
settings stay on this computer unless you tick them below."
!define MUI_COMPONENTSPAGE_TEXT_COMPLIST "Also remove:"
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

; Waits, asking, until no Pelorin runs: the lock held, or the installed program kept from writing
; (a copy started without its lock). Ends the run with status 2, having changed nothing, when the
; user cancels, and at once when silent.
!macro WAIT_UNTIL_CLOSED un
Function ${un}WaitUntilClosed
    check:
    ClearErrors
    IfFileExists "${LOCK_FILE}" 0 program
    Delete "${LOCK_FILE}"
    IfErrors running
    program:
    IfFileExists "$INSTDIR\pelorin.exe" 0 closed
    FileOpen $0 "$INSTDIR\pelorin.exe" a
    IfErrors running
    FileClose $0
    Goto closed
    running:
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
        "Pelorin is running. Close it, then choose Retry." /SD IDCANCEL IDRETRY check
    DetailPrint "Pelorin is running: nothing was changed."
    SetErrorLevel 2
    Quit
    closed:
FunctionEnd
!macroend
!insertmacro WAIT_UNTIL_CLOSED ""
!insertmacro WAIT_UNTIL_CLOSED "un."

Function .onInit
    SetShellVarContext current
FunctionEnd

; The results file is read and written in the working folder, so the program starts there.
Function StartPelorin
    SetOutPath "$APPDATA\Pelorin"
    Exec '"$INSTDIR\pelorin.exe"'
FunctionEnd

Section "Pelorin" SectionProgram
    SectionIn RO
    Call WaitUntilClosed
    SetOutPath "$INSTDIR"
    File "/oname=pelorin.exe" "${EXE}"
    File "/oname=pelorin.ico" "${ICON}"
    File "/oname=LICENSE.txt" "${LICENSE}"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    ; The working folder of the shortcuts: its results file stays there across updates and removal.
    CreateDirectory "$APPDATA\Pelorin"
    SetOutPath "$APPDATA\Pelorin"
    CreateShortCut "$SMPROGRAMS\Pelorin.lnk" "$INSTDIR\pelorin.exe" "" "$INSTDIR\pelorin.exe" 0 \
        SW_SHOWNORMAL "" "Learn the multiplication table"

    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${MAKER}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\pelorin.exe,0"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Desktop shortcut" SectionDesktop
    SetOutPath "$APPDATA\Pelorin"
    CreateShortCut "$DESKTOP\Pelorin.lnk" "$INSTDIR\pelorin.exe" "" "$INSTDIR\pelorin.exe" 0 \
        SW_SHOWNORMAL "" "Learn the multiplication table"
SectionEnd

; The uninstaller keeps the settings, so a value the program refuses would outlive a reinstall
; and its message's advice; the new program puts back the default of each such value.
Section "-Repair settings"
    DetailPrint "Checking the settings under HKEY_CURRENT_USER\${SETTINGS_KEY}"
    ExecWait '"$INSTDIR\pelorin.exe" --repair-settings' $0
    StrCmp $0 0 +2
    DetailPrint "The settings could not be checked (status $0)."
SectionEnd

; Written last, once every file is in place, so the size is the installed one (in KiB).
Section "-Size"
    SectionGetSize ${SectionProgram} $0
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
    !insertmacro MUI_DESCRIPTION_TEXT ${SectionProgram} "The program and its Start-menu shortcut."
    !insertmacro MUI_DESCRIPTION_TEXT ${SectionDesktop} "A shortcut on the desktop."
!insertmacro MUI_FUNCTION_DESCRIPTION_END

; The program first: while it cannot go, nothing else does, so the uninstall entry stays to try
; again. The results and the settings stay unless their section is chosen.
Section "-un.Pelorin"
    Call un.WaitUntilClosed
    ClearErrors
    Delete "$INSTDIR\pelorin.exe"
    IfErrors 0 removed
    MessageBox MB_OK|MB_ICONSTOP \
        "$INSTDIR\pelorin.exe could not be removed. Close Pelorin, then uninstall again." /SD IDOK
    SetErrorLevel 2
    Abort "Pelorin was not removed."
    removed:
    Delete "$SMPROGRAMS\Pelorin.lnk"
    Delete "$DESKTOP\Pelorin.lnk"
    Delete "$INSTDIR\pelorin.ico"
    Delete "$INSTDIR\LICENSE.txt"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
    ; The lock's folder holds nothing else; the results' folder only what the family put there.
    Delete "${LOCK_FILE}"
    RMDir "${LOCK_FOLDER}"
SectionEnd

Section /o "un.Results and settings" SectionData
    Delete "$APPDATA\Pelorin\tkLib.dll"
    DeleteRegKey HKCU "${SETTINGS_KEY}"
SectionEnd

Section "-un.Empty folders"
    RMDir "$APPDATA\Pelorin"
SectionEnd

Function un.onInit
    SetShellVarContext current
    ; Silent removal keeps the family's data unless told otherwise.
    ${un.GetParameters} $0
    ClearErrors
    ${un.GetOptions} $0 "/REMOVEDATA" $1
    IfErrors keep
    !insertmacro SelectSection ${SectionData}
    keep:
FunctionEnd

!insertmacro MUI_UNFUNCTION_DESCRIPTION_BEGIN
    !insertmacro MUI_DESCRIPTION_TEXT ${SectionData} "The results of the last ten exams \
(%APPDATA%\Pelorin\tkLib.dll) and the settings of Options (HKEY_CURRENT_USER\software\Pelorin)."
!insertmacro MUI_UNFUNCTION_DESCRIPTION_END
