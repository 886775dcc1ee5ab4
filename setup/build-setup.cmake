# Builds Startivella's setup: the two programs staged (and signed when a
# certificate and key are given), makensis, then the setup signed. Run as
#   cmake -DMAKENSIS=... -DNSI=startivella.nsi -DVERSION=1.0.0.1
#         -DLAUNCHER=_startivella.exe -DUPDATER=updater.exe -DICON=startivella.ico
#         -DWORK=folder -DOUT=setup_startivella1.exe
#         [-DOSSLSIGNCODE=... -DSIGN_CERT=cert.pem -DSIGN_KEY=key.pem -DSIGN_TIMESTAMP=url]
#         -P build-setup.cmake
# The key's password, if it has one, is read from the environment variable
# STARTIVELLA_SIGN_PASS, so that it never stands on a command line or in a cache.
cmake_minimum_required(VERSION 3.25)

set(sign OFF)
if(NOT "${SIGN_CERT}" STREQUAL "" OR NOT "${SIGN_KEY}" STREQUAL "")
  if("${SIGN_CERT}" STREQUAL "" OR "${SIGN_KEY}" STREQUAL "")
    message(FATAL_ERROR "signing needs both a certificate and a key")
  endif()
  if("${OSSLSIGNCODE}" STREQUAL "")
    find_program(OSSLSIGNCODE osslsigncode REQUIRED)
  endif()
  set(sign ON)
endif()

# Copies IN to OUT, signed when signing; OUT appears only once complete.
function(stage in out)
  if(sign)
    set(args sign -certs "${SIGN_CERT}" -key "${SIGN_KEY}" -n "Startivella" -h sha256)
    if(DEFINED ENV{STARTIVELLA_SIGN_PASS})
      list(APPEND args -pass "$ENV{STARTIVELLA_SIGN_PASS}")
    endif()
    if(NOT "${SIGN_TIMESTAMP}" STREQUAL "")
      list(APPEND args -ts "${SIGN_TIMESTAMP}")
    endif()
    file(REMOVE "${out}.part")
    execute_process(COMMAND "${OSSLSIGNCODE}" ${args} -in "${in}" -out "${out}.part"
                    RESULT_VARIABLE r OUTPUT_QUIET)
    if(NOT r EQUAL 0)
      file(REMOVE "${out}.part")
      message(FATAL_ERROR "osslsigncode could not sign ${in}")
    endif()
    file(RENAME "${out}.part" "${out}")
  else()
    file(COPY_FILE "${in}" "${out}")
  endif()
endfunction()

# Signing one file in place: how makensis has the uninstaller signed before it
# packs it into the setup.
if(DEFINED SIGN_ONLY)
  if(sign)
    stage("${SIGN_ONLY}" "${SIGN_ONLY}.signed")
    file(RENAME "${SIGN_ONLY}.signed" "${SIGN_ONLY}")
  endif()
  return()
endif()

foreach(v MAKENSIS NSI VERSION LAUNCHER UPDATER ICON WORK OUT)
  if(NOT DEFINED ${v} OR "${${v}}" STREQUAL "")
    message(FATAL_ERROR "build-setup.cmake: ${v} is not set")
  endif()
endforeach()

set(payload "${WORK}/payload")
file(REMOVE_RECURSE "${payload}")
file(MAKE_DIRECTORY "${payload}")
stage("${LAUNCHER}" "${payload}/_startivella.exe")
stage("${UPDATER}" "${payload}/updater.exe")

set(unsigned "${WORK}/setup-unsigned.exe")
file(REMOVE "${unsigned}")
set(uninstaller_signing)
if(sign)
  set(uninstaller_signing "-DSIGN_UNINSTALLER=\"${CMAKE_COMMAND}\" \"-DSIGN_ONLY=%1\" \"-DOSSLSIGNCODE=${OSSLSIGNCODE}\" \"-DSIGN_CERT=${SIGN_CERT}\" \"-DSIGN_KEY=${SIGN_KEY}\" \"-DSIGN_TIMESTAMP=${SIGN_TIMESTAMP}\" -P \"${CMAKE_CURRENT_LIST_FILE}\"")
endif()
execute_process(
  COMMAND "${MAKENSIS}" -V2 -WX -INPUTCHARSET UTF8 "-DVERSION=${VERSION}" "-DPAYLOAD=${payload}"
          "-DICON=${ICON}" "-DOUTFILE=${unsigned}" ${uninstaller_signing} "${NSI}"
  RESULT_VARIABLE r)
if(NOT r EQUAL 0)
  message(FATAL_ERROR "makensis failed (${r})")
endif()
file(REMOVE "${OUT}")
stage("${unsigned}" "${OUT}")
if(sign)
  message(STATUS "Signed setup: ${OUT}")
else()
  message(STATUS "Setup (not signed): ${OUT}")
endif()
