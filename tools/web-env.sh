# What Debian's Emscripten needs of the shell, sourced by the scripts that
# build the page: the node modules its tools load (acorn, ...), which a node
# that is not Debian's does not look for.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
