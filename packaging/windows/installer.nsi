; SPDX-License-Identifier: GPL-3.0-or-later
; Pelorin's Windows installer: a per-user install that needs no administrator, a Start-menu
; shortcut (and a desktop one the user may untick) that starts Pelorin in %APPDATA%\Pelorin, where
; its results file lives, and an uninstaller that keeps the user's results and settings.
; Built by make_installer.sh beside it, which defines VERSION, EXE, ICON, LICENSE and OUTFILE.
;   /S installs silently; "%LOCALAPPDATA%\Programs\Pelorin\uninstall.exe" /S removes silently.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
ManifestDPIAware true
RequestExecutionLevel user

!define PRODUCT "Pelorin"
!define MAKER "Tumbleroot Studio"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Pelorin"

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

!include "MUI2.nsh"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\pelorin.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Start Pelorin"
!define MUI_FINISHPAGE_RUN_FUNCTION StartPelorin

!insertmacro MUI_PAGE_WELCOME
!define MUI_LICENSEPAGE_TEXT_TOP "Pelorin is free software under the GNU General Public License, version 3 or later."
!insertmacro MUI_PAGE_LICENSE "${LICENSE}"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

Function .onInit
    SetShellVarContext current
FunctionEnd

Function un.onInit
    SetShellVarContext current
FunctionEnd

; The results file is read and written in the working folder, so the program starts there.
Function StartPelorin
    SetOutPath "$APPDATA\Pelorin"
    Exec '"$INSTDIR\pelorin.exe"'
FunctionEnd

Section "Pelorin" SectionProgram
    SectionIn RO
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

; Written last, once every file is in place, so the size is the installed one (in KiB).
Section "-Size"
    SectionGetSize ${SectionProgram} $0
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
    !insertmacro MUI_DESCRIPTION_TEXT ${SectionProgram} "The program and its Start-menu shortcut."
    !insertmacro MUI_DESCRIPTION_TEXT ${SectionDesktop} "A shortcut on the desktop."
!insertmacro MUI_FUNCTION_DESCRIPTION_END

; Removes the program and its shortcuts only: the results (%APPDATA%\Pelorin\tkLib.dll) and the
; settings (HKEY_CURRENT_USER\software\Pelorin) are the family's, and a later install finds them.
Section "Uninstall"
    Delete "$SMPROGRAMS\Pelorin.lnk"
    Delete "$DESKTOP\Pelorin.lnk"
    Delete "$INSTDIR\pelorin.exe"
    Delete "$INSTDIR\pelorin.ico"
    Delete "$INSTDIR\LICENSE.txt"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
