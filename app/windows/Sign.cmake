# cmake -DPKCS12=FILE [-DPASSWORD_FILE=FILE] [-DTIMESTAMP_URL=URL] -P Sign.cmake PE-FILE
#
# Signs a Windows program in place with the certificate and key of a
# PKCS#12 file (Debian's osslsigncode, SHA-256). A timestamp server's
# countersignature keeps the signature valid after the certificate expires.
math(EXPR last "${CMAKE_ARGC} - 1")
set(file "${CMAKE_ARGV${last}}")
find_program(OSSLSIGNCODE osslsigncode)
if(NOT OSSLSIGNCODE)
    message(FATAL_ERROR "Signing needs osslsigncode (Debian's package osslsigncode)")
endif()
set(options -pkcs12 "${PKCS12}" -h sha256 -n RefVal)
if(PASSWORD_FILE)
    list(APPEND options -readpass "${PASSWORD_FILE}")
endif()
if(TIMESTAMP_URL)
    list(APPEND options -ts "${TIMESTAMP_URL}")
endif()
execute_process(COMMAND "${OSSLSIGNCODE}" sign ${options} -in "${file}" -out "${file}.signed"
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    file(REMOVE "${file}.signed")
    message(FATAL_ERROR "Could not sign ${file}")
endif()
file(RENAME "${file}.signed" "${file}")
