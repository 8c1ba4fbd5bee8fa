# cmake -DVERSION=1.0.0 -DVENDOR=... -DCOPYRIGHT=... -DFILES="RefVal.exe;LICENSE.txt"
#       -DOUTPUT_DIR=DIR [-DSIGN_PKCS12=FILE [-DSIGN_PASSWORD_FILE=FILE]
#       [-DSIGN_TIMESTAMP_URL=URL]] -P Package.cmake
#
# Makes the Windows packages of the FILES: RefVal-VERSION-win32.zip, to
# unpack anywhere, the installer RefVal-VERSION-win32.exe (makensis,
# RefVal.nsi) and the Windows Installer package RefVal-VERSION-win32.msi for
# all users (wixl, RefVal.wxs; with FILES RefVal.exe and LICENSE.txt, the
# files it names). Given a certificate, the programs are signed: RefVal.exe,
# the uninstaller, the installer and the MSI.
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

# The MSI, from the same (signed) files as the installer. wixl reads its
# sources from the folder it runs in (it refuses absolute paths); its entry
# gives the size as the NSIS installer's does, in KiB. The upgrade code is
# RefVal.wxs's; the product code follows from it and the version.
find_program(WIXL wixl)
if(NOT WIXL)
    message(FATAL_ERROR "The MSI needs wixl (Debian's package wixl, of msitools)")
endif()
file(COPY "${source}/../icons/refval.ico" DESTINATION "${OUTPUT_DIR}/${name}-msi")
set(size 0)
foreach(path IN LISTS FILES)
    get_filename_component(file "${path}" NAME)
    file(SIZE "${stage}/${file}" bytes)
    math(EXPR size "${size} + (${bytes} + 1023) / 1024")
endforeach()
set(upgrade_code BB8E17C9-C994-4FAA-AD36-DC64D17E6E16)
string(UUID product_code NAMESPACE ${upgrade_code} NAME "RefVal ${VERSION}" TYPE SHA1 UPPER)
execute_process(COMMAND "${WIXL}" -a x86 -D "Version=${VERSION}" -D "ProductCode=${product_code}"
                        -D "Vendor=${VENDOR}"
                        -D "Program=${name}/RefVal.exe" -D "Licence=${name}/LICENSE.txt"
                        -D "Icon=${name}-msi/refval.ico" -D "EstimatedSize=${size}"
                        -o "${name}.msi" "${source}/RefVal.wxs"
                WORKING_DIRECTORY "${OUTPUT_DIR}" COMMAND_ERROR_IS_FATAL ANY)
file(REMOVE_RECURSE "${OUTPUT_DIR}/${name}-msi")
if(sign)
    execute_process(COMMAND sh -c "${sign} \"${OUTPUT_DIR}/${name}.msi\"" COMMAND_ERROR_IS_FATAL ANY)
endif()
