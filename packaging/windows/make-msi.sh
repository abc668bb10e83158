#!/bin/sh
# Makes the MSI of the Windows client from Orvanekf.wxs.
#   make-msi.sh OUTPUT.msi VERSION RELEASE-FOLDER ASSETS-FOLDER WXS
# wixl takes the files from its working folder, so they are gathered in a folder of their own
# beside OUTPUT. The rest is what wixl 0.101 cannot say (Orvanekf.wxs has the why), done with
# msibuild's SQL on the built database.
set -eu

output=$1 version=$2 release=$3 assets=$4 wxs=$5
stage=$output.files
rm -rf "$stage" && mkdir -p "$stage"
cp "$release/Orvanekf.exe" "$release/msg.wav" "$release/exit.jpg" "$assets/Orvanekf.ico" "$stage/"
(cd "$stage" && wixl -D "Version=$version" -o "$output.tmp" "$wxs")

# The Chinese names need a code page that holds them: 936, the agents' own.
printf '\r\n\r\n936\t_ForceCodepage\r\n' >"$stage/_ForceCodepage.idt"
msibuild "$output.tmp" -i "$stage/_ForceCodepage.idt"

caption='Orvane在线客服客户端'
# The properties an administrator gives reach the installing service also when a user without
# full rights installs with elevation: they are listed as secure.
# Components: 16 = permanent, never removed by an uninstall or by an upgrade's removal of the
# older version, so the address written once stays for the client, as a conffile's edit would.
msibuild "$output.tmp" \
    -q "UPDATE \`Property\` SET \`Value\` = '$caption' WHERE \`Property\` = 'ProductName'" \
    -q "UPDATE \`Shortcut\` SET \`Name\` = '$caption' WHERE \`Shortcut\` = 'StartMenuShortcut'" \
    -q "UPDATE \`Component\` SET \`Condition\` = 'AUTOSTART = \"1\"' WHERE \`Component\` = 'Autostart'" \
    -q "UPDATE \`Component\` SET \`Condition\` = 'ADDRESS', \`Attributes\` = 16 WHERE \`Component\` = 'ServerAddress'" \
    -q "CREATE TABLE \`IniFile\` (\`IniFile\` CHAR(72) NOT NULL, \`FileName\` CHAR(255) NOT NULL LOCALIZABLE, \`DirProperty\` CHAR(72), \`Section\` CHAR(96) NOT NULL LOCALIZABLE, \`Key\` CHAR(128) NOT NULL LOCALIZABLE, \`Value\` CHAR(255) NOT NULL LOCALIZABLE, \`Action\` SHORT NOT NULL, \`Component_\` CHAR(72) NOT NULL PRIMARY KEY \`IniFile\`)" \
    -q "INSERT INTO \`IniFile\` (\`IniFile\`, \`FileName\`, \`DirProperty\`, \`Section\`, \`Key\`, \`Value\`, \`Action\`, \`Component_\`) VALUES ('ServerAddress', 'Orvanekf.ini', 'INSTALLDIR', 'Server', 'Address', '[ADDRESS]', 0, 'ServerAddress')" \
    -q "INSERT INTO \`InstallExecuteSequence\` (\`Action\`, \`Sequence\`) VALUES ('RemoveIniValues', 3100)" \
    -q "INSERT INTO \`InstallExecuteSequence\` (\`Action\`, \`Sequence\`) VALUES ('WriteIniValues', 5100)" \
    -q "UPDATE \`Property\` SET \`Value\` = 'ADDRESS;AUTOSTART;AUTOSTART_FOUND;WIX_DOWNGRADE_DETECTED;WIX_UPGRADE_DETECTED' WHERE \`Property\` = 'SecureCustomProperties'"
mv "$output.tmp" "$output"
rm -rf "$stage"
