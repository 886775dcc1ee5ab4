# Writes the manifest of the built setup for Windows' package manager: the
# three files of a multi-file manifest (version, default locale, installer),
# so that a release is the setup and these files away from `winget install`.
# Run as
#   cmake -DSETUP=setup_startivella1.exe -DVERSION=1.0.0.1 -DADDRESS=https://.../zk_addons/
#         -DOUT=folder -P winget-manifest.cmake
# The setup's address is ADDRESS followed by its file name: the folder the
# updater downloads setups from, where a release puts it.
cmake_minimum_required(VERSION 3.25)

foreach(v SETUP VERSION ADDRESS OUT)
  if(NOT DEFINED ${v} OR "${${v}}" STREQUAL "")
    message(FATAL_ERROR "winget-manifest.cmake: ${v} is not set")
  endif()
endforeach()

set(id "Startivella.Startivella")
set(schema "1.10.0")
file(SHA256 "${SETUP}" sha256)
string(TOUPPER "${sha256}" sha256)
cmake_path(GET SETUP FILENAME name)

file(MAKE_DIRECTORY "${OUT}")
file(WRITE "${OUT}/${id}.yaml" "\
PackageIdentifier: ${id}
PackageVersion: ${VERSION}
DefaultLocale: fr-FR
ManifestType: version
ManifestVersion: ${schema}
")
file(WRITE "${OUT}/${id}.locale.fr-FR.yaml" "\
PackageIdentifier: ${id}
PackageVersion: ${VERSION}
PackageLocale: fr-FR
Publisher: Startivella
PackageName: Startivella
License: Propriétaire
ShortDescription: \"Ouvre après l'ouverture de session, l'un après l'autre, les programmes et documents de votre choix.\"
ManifestType: defaultLocale
ManifestVersion: ${schema}
")
# Exit code 1: the user cancelled; 2: the install failed (any other code is a
# failure to winget too); 3: a newer Startivella is installed, which the setup
# leaves as it is. No exit code asks for a restart: none is ever needed.
# The product code is the setup's key in the list of installed programs.
file(WRITE "${OUT}/${id}.installer.yaml" "\
PackageIdentifier: ${id}
PackageVersion: ${VERSION}
MinimumOSVersion: 10.0.0.0
InstallerType: nullsoft
Scope: machine
InstallModes:
- interactive
- silent
InstallerSwitches:
  Silent: /S
  SilentWithProgress: /S
  InstallLocation: /D=<INSTALLPATH>
ExpectedReturnCodes:
- InstallerReturnCode: 1
  ReturnResponse: cancelledByUser
- InstallerReturnCode: 3
  ReturnResponse: downgrade
ProductCode: Startivella
Installers:
- Architecture: x64
  InstallerUrl: ${ADDRESS}${name}
  InstallerSha256: ${sha256}
ManifestType: installer
ManifestVersion: ${schema}
")
