; The Windows installer of the tutor (makensis, from scripts/windows).
;
;   kltt-setup-VERSION.exe [/S] [/CLASS=\\server\share\class4] [/D=folder]
;
; Installs for every user of the PC into Program Files, with a Start-menu
; entry and an uninstaller listed in Apps (Add/Remove Programs). /CLASS names
; the class folder that every PC of a lab shares; it is kept in the registry
; (HKLM\Software\Kelvarind\kltt, ClassFolder), where the tutor looks for it.
; Without it the class lives in %ProgramData%\Kelvarind\kltt, which every
; user of the PC may change. The uninstaller leaves the class folder alone.
;
; makensis -DVERSION=1.02 -DSTAGE=folder -DOUTFILE=file kltt.nsi

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include "FileFunc.nsh"
!include "LogicLib.nsh"
!include "x64.nsh"

!define PRODUCT "Kelvarind Typing Tutor"
!define APPKEY "Software\Kelvarind\kltt"
!define UNINSTKEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\KelvarindTypingTutor"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
Icon "${STAGE}\kltt.ico"
UninstallIcon "${STAGE}\kltt.ico"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
InstallDirRegKey HKLM "${APPKEY}" "InstallDir"
ShowInstDetails show
VIProductVersion "${VERSION}.0.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "FileDescription" "${PRODUCT} setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "CompanyName" "The Kelvarind Typing Tutor team"
VIAddVersionKey "LegalCopyright" "MIT licence"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Var ClassFolder

; The value of /CLASS= on the command line, in $ClassFolder: written
; /CLASS=folder, /CLASS="folder with spaces" or "/CLASS=folder with spaces"
; (as a script's quoting gives it). It ends at a closing quote, or at " /"
; before the next option.
Function ReadClassOption
  StrCpy $ClassFolder ""
  ${GetParameters} $R0
  StrLen $R1 $R0
  StrCpy $R2 0
  ${DoWhile} $R2 < $R1
    StrCpy $R3 $R0 7 $R2
    ${If} $R3 == "/CLASS="
      IntOp $R2 $R2 + 7
      StrCpy $R4 $R0 "" $R2
      StrCpy $R5 $R4 1
      ${If} $R5 == '"'
        StrCpy $R4 $R4 "" 1
      ${EndIf}
      ; Up to a quote or " /".
      StrLen $R6 $R4
      StrCpy $R7 0
      ${DoWhile} $R7 < $R6
        StrCpy $R5 $R4 1 $R7
        ${If} $R5 == '"'
          ${Break}
        ${EndIf}
        StrCpy $R5 $R4 2 $R7
        ${If} $R5 == " /"
          ${Break}
        ${EndIf}
        IntOp $R7 $R7 + 1
      ${Loop}
      StrCpy $ClassFolder $R4 $R7
      ${Break}
    ${EndIf}
    IntOp $R2 $R2 + 1
  ${Loop}
FunctionEnd

Function .onInit
  SetRegView 64
  SetShellVarContext all
  Call ReadClassOption
FunctionEnd

Section "Tutor"
  SetOutPath "$INSTDIR"
  File "${STAGE}\kltt.exe"
  File "${STAGE}\kltt-students.exe"
  File "${STAGE}\kltt.ico"
  File "${STAGE}\LICENSE.txt"
  SetOutPath "$INSTDIR\data"
  ; A new version's files only: the data folder holds the delivered copy,
  ; which the tutor lays into the class folder.
  Delete "$INSTDIR\data\*.*"
  File "${STAGE}\data\*.*"
  SetOutPath "$INSTDIR"

  WriteRegStr HKLM "${APPKEY}" "InstallDir" "$INSTDIR"
  ${If} $ClassFolder != ""
    WriteRegStr HKLM "${APPKEY}" "ClassFolder" "$ClassFolder"
    DetailPrint "Class folder: $ClassFolder"
  ${Else}
    ReadRegStr $R2 HKLM "${APPKEY}" "ClassFolder"
    ${If} $R2 == ""
      ; The PC's own class, which every user of the PC may change.
      CreateDirectory "$APPDATA\Kelvarind\kltt"
      nsExec::Exec 'icacls "$APPDATA\Kelvarind\kltt" /grant *S-1-5-32-545:(OI)(CI)M /T /C /Q'
      Pop $R3
      DetailPrint "Class folder: $APPDATA\Kelvarind\kltt"
    ${Else}
      DetailPrint "Class folder (kept): $R2"
    ${EndIf}
  ${EndIf}

  CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\kltt.exe" "" "$INSTDIR\kltt.ico" 0
  ; The class report of the class folder, written to the Public Documents
  ; (every user of the PC may write there) and opened in the browser.
  CreateShortcut "$SMPROGRAMS\${PRODUCT} - Class report.lnk" "$INSTDIR\kltt-students.exe" \
    '--report "$DOCUMENTS\kltt-class-report.html" --open' "$INSTDIR\kltt.ico" 0

  WriteUninstaller "$INSTDIR\uninstall.exe"
  WriteRegStr HKLM "${UNINSTKEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTKEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTKEY}" "Publisher" "The Kelvarind Typing Tutor team"
  WriteRegStr HKLM "${UNINSTKEY}" "DisplayIcon" "$INSTDIR\kltt.ico"
  WriteRegStr HKLM "${UNINSTKEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTKEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTKEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTKEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTKEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  IntFmt $0 "0x%08X" $0
  WriteRegDWORD HKLM "${UNINSTKEY}" "EstimatedSize" "$0"
SectionEnd

Function un.onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Section "Uninstall"
  ; The program and its delivered copy of the data; never the class folder.
  Delete "$INSTDIR\kltt.exe"
  Delete "$INSTDIR\kltt-students.exe"
  Delete "$INSTDIR\kltt.ico"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\data\*.*"
  RMDir "$INSTDIR\data"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  Delete "$SMPROGRAMS\${PRODUCT} - Class report.lnk"
  DeleteRegKey HKLM "${UNINSTKEY}"
  DeleteRegValue HKLM "${APPKEY}" "InstallDir"
  ; The class folder's name stays, so that a later installation finds the
  ; same class.
SectionEnd
