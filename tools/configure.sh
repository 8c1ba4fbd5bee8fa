# The test script's way to configure a build folder, sourced by it.

# configure BUILD-DIR COMMAND...: configures BUILD-DIR with the cmake command
# given; afresh when the folder was configured by some other command before
# (by hand, or with another compiler or toolchain), as CMake keeps a folder's
# first compiler, or drops the whole cache and the options given with it.
configure() {
    local build=$1 word fresh=no command=()
    shift
    local asked="$*"
    local stamp=$build/refval-configured-by
    if [[ -f $build/CMakeCache.txt && $(cat "$stamp" 2>/dev/null) != "$asked" ]]; then
        echo "$build was configured otherwise before: configuring it afresh"
        fresh=yes
    fi
    for word in "$@"; do
        command+=("$word")
        if [[ $fresh == yes && $word == cmake ]]; then command+=(--fresh); fresh=done; fi
    done
    "${command[@]}"
    echo "$asked" >"$stamp"
}
