# cmake -DVERSION=1.0.0 -DVENDOR=... -DCOPYRIGHT=... -DFILES="RefVal.exe;LICENSE.txt"
#       -DOUTPUT_DIR=DIR [-DSIGN_PKCS12=FILE [-DSIGN_PASSWORD_FILE=FILE]
#       [-DSIGN_TIMESTAMP_URL=URL]] -P Package.cmake
#
# Makes the Windows packages of the FILES: RefVal-VERSION-win32.zip, to
# unpack anywhere, and the installer RefVal-VERSION-win32.exe (makensis,
# RefVal.nsi). Given a certificate, the programs are signed: RefVal.exe, the
# uninstaller and the installer.
set(name RefVal-${VERSION}-win32)
set(stage "${OUTPUT_DIR}/${name}")
file(REMOVE_RECURSE "${stage}")
file(MAKE_DIRECTORY "${stage}")
file(COPY ${FILES} DESTINATION "${stage}")

set(sign "")
if(SIGN_PKCS12)
    set(sign "\"${CMAKE_COMMAND}\" \"-DPKCS12=${SIGN_PKCS12}\"")
    if(SIGN_PASSWORD_FILE)
        string(APPEND sign " \"-DPASSWORD_FILE=${SIGN_PASSWORD_FILE}\"")
    endif()
    if(SIGN_TIMESTAMP_URL)
        string(APPEND sign " \"-DTIMESTAMP_URL=${SIGN_TIMESTAMP_URL}\"")
    endif()
    string(APPEND sign " -P \"${CMAKE_CURRENT_LIST_DIR}/Sign.cmake\"")
    file(GLOB programs "${stage}/*.exe")
    foreach(program IN LISTS programs)
        execute_process(COMMAND sh -c "${sign} \"${program}\"" COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
endif()

file(REMOVE "${OUTPUT_DIR}/${name}.zip")
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar cf "${name}.zip" --format=zip "${name}"
                WORKING_DIRECTORY "${OUTPUT_DIR}" COMMAND_ERROR_IS_FATAL ANY)

# What the installer puts into its folder, and so what its uninstaller
# takes away again.
set(install "!macro InstallFiles\n")
set(remove "!macro RemoveFiles\n")
foreach(path IN LISTS FILES)
    get_filename_component(file "${path}" NAME)
    string(APPEND install "  File \"${stage}/${file}\"\n")
    string(APPEND remove "  Delete \"$INSTDIR\\${file}\"\n")
endforeach()
file(WRITE "${OUTPUT_DIR}/${name}-files.nsh" "${install}!macroend\n${remove}!macroend\n")

find_program(MAKENSIS makensis)
if(NOT MAKENSIS)
    message(FATAL_ERROR "The installer needs makensis (Debian's package nsis)")
endif()
set(source "${CMAKE_CURRENT_LIST_DIR}")
set(defines "-DVERSION=${VERSION}" "-DVERSION_QUAD=${VERSION}.0" "-DVENDOR=${VENDOR}"
            "-DCOPYRIGHT=${COPYRIGHT}" "-DICON=${source}/../icons/refval.ico"
            "-DSIDE_BITMAP=${source}/installer-side.bmp"
            "-DHEADER_BITMAP=${source}/installer-header.bmp"
            "-DFILES=${OUTPUT_DIR}/${name}-files.nsh" "-DOUTFILE=${OUTPUT_DIR}/${name}.exe")
if(sign)
    list(APPEND defines "-DSIGN=${sign}")
endif()
execute_process(COMMAND "${MAKENSIS}" -V2 -WX ${defines} "${source}/RefVal.nsi"
                COMMAND_ERROR_IS_FATAL ANY)
