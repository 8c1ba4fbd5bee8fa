# css_as_js_string(FILE VARIABLE): the stylesheet FILE, without its comments
# and line breaks, as the body of a single-quoted JavaScript string, for
# scripts that apply it through the CSSOM (a strict Content-Security-Policy
# refuses <style> elements). Editing FILE configures the build again.
function(css_as_js_string file variable)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
    file(READ ${file} css)
    string(REGEX REPLACE "/\\*([^*]|\\*+[^*/])*\\*+/" "" css "${css}")
    string(REGEX REPLACE "[ \n]+" " " css "${css}")
    string(REPLACE "\\" "\\\\" css "${css}")
    string(REPLACE "'" "\\'" css "${css}")
    set(${variable} "${css}" PARENT_SCOPE)
endfunction()
