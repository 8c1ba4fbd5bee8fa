# Who the Debian package names as its maintainer, "Full Name <address>": the
# one who builds and hands it out answers for it. Found as Debian's dch finds
# who writes a changelog entry: the name from DEBFULLNAME, else NAME; the
# address from DEBEMAIL, else EMAIL, either of which may be written
# "Full Name <address>" and then gives the name too where neither DEBFULLNAME
# nor NAME did; an address without a name takes the builder's full name from
# the password file. A builder who set no address gets the project's own
# entry: dch would make an address up from the login and the host's name,
# which names no one who answers for the package (and root on a build
# machine, which Debian refuses).
#
# Run as a script (cmake -P), it prints what a configure would find in this
# environment, or checks and prints -DREFVAL_DEBIAN_MAINTAINER=... .

# refval_debian_maintainer_from_environment(FALLBACK OUT)
function(refval_debian_maintainer_from_environment fallback out)
    set(name "$ENV{DEBFULLNAME}")
    if(name STREQUAL "")
        set(name "$ENV{NAME}")
    endif()
    set(address "$ENV{DEBEMAIL}")
    if(address STREQUAL "")
        set(address "$ENV{EMAIL}")
    endif()
    if(address MATCHES "^(.*[^ \t])[ \t]+<([^<>]*)>$")
        if(name STREQUAL "")
            set(name "${CMAKE_MATCH_1}")
        endif()
        set(address "${CMAKE_MATCH_2}")
    endif()
    if(address STREQUAL "")
        set(${out} "${fallback}" PARENT_SCOPE)
        return()
    endif()
    if(name STREQUAL "")
        # The password file's full name: its fifth field, up to a comma.
        execute_process(COMMAND id -un OUTPUT_VARIABLE login OUTPUT_STRIP_TRAILING_WHITESPACE
                        ERROR_QUIET)
        if(NOT login STREQUAL "")
            execute_process(COMMAND getent passwd "${login}" OUTPUT_VARIABLE entry
                            OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
            string(REPLACE ":" ";" fields "${entry}")
            list(LENGTH fields count)
            if(count GREATER 4)
                list(GET fields 4 gecos)
                string(REGEX REPLACE ",.*" "" name "${gecos}")
            endif()
        endif()
    endif()
    string(STRIP "${name}" name)
    if(name STREQUAL "")
        set(${out} "${address}" PARENT_SCOPE)
    else()
        set(${out} "${name} <${address}>" PARENT_SCOPE)
    endif()
endfunction()

# refval_debian_maintainer_problem(VALUE OUT): OUT says why Debian would
# refuse VALUE in a package's Maintainer field, or is empty: Debian wants one
# full name and one address on a domain with a dot (a comma would make two),
# and never root's; lintian refuses the rest.
function(refval_debian_maintainer_problem value out)
    set(why "")
    if(NOT value MATCHES "^([^<>@,\"\n]*[^<>@,\" \t\n])[ \t]+<([^<>@ \t\n]+)@[^<>@ \t\n]+\\.[^<>@ \t\n]+>$")
        set(why "Debian wants one full name and one address")
    elseif(CMAKE_MATCH_1 STREQUAL "root" OR CMAKE_MATCH_2 STREQUAL "root")
        set(why "Debian wants a person or a team, never root")
    endif()
    set(${out} "${why}" PARENT_SCOPE)
endfunction()

# How a builder names itself instead, for the messages below.
set(REFVAL_MAINTAINER_HOW
    "Set -DREFVAL_DEBIAN_MAINTAINER=\"Full Name <name@example.org>\" (or DEBFULLNAME and DEBEMAIL \
before the first configure of a build folder).")

# refval_check_debian_maintainer(VALUE): stops the configure, saying how to
# mend it, where VALUE, given as the setting, is one Debian would refuse.
function(refval_check_debian_maintainer value)
    refval_debian_maintainer_problem("${value}" why)
    if(NOT why STREQUAL "")
        message(FATAL_ERROR "The Debian package's maintainer is \"${value}\", and ${why}: "
                            "\"Full Name <name@example.org>\". ${REFVAL_MAINTAINER_HOW}")
    endif()
endfunction()

# refval_debian_maintainer(FALLBACK OUT): the maintainer a configure takes
# where the setting is not given: the environment's, as dch finds it; where
# the environment names one Debian would refuse (an EMAIL set for mail, a
# root login's name), FALLBACK with a warning that says why and how to name
# oneself: a variable set for other tools never stops the program's build.
function(refval_debian_maintainer fallback out)
    refval_debian_maintainer_from_environment("${fallback}" found)
    refval_debian_maintainer_problem("${found}" why)
    if(NOT why STREQUAL "")
        message(WARNING "The environment names \"${found}\" as the Debian package's maintainer, and "
                        "${why}: the package names the project, \"${fallback}\", instead. "
                        "${REFVAL_MAINTAINER_HOW}")
        set(found "${fallback}")
    endif()
    set(${out} "${found}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    if(DEFINED REFVAL_DEBIAN_MAINTAINER)
        refval_check_debian_maintainer("${REFVAL_DEBIAN_MAINTAINER}")
    else()
        refval_debian_maintainer("${FALLBACK}" REFVAL_DEBIAN_MAINTAINER)
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${REFVAL_DEBIAN_MAINTAINER}")
endif()
