#!/bin/sh
# The connectors' shipped folders (every folder of connectors/ but the tests') build no source
# of testing/ and include none of its headers. Argument: the source tree.
raiz=${1:-.}
cabecalhos=$(cd "$raiz/testing" && ls *.h | sed 's/\./\\./g' | paste -sd '|')
falhou=0
# A source or header file of testing/ named by a build file.
if grep -rnE --include=CMakeLists.txt --include='*.cmake' --exclude-dir=tests \
    'testing/[A-Za-z0-9_]+\.(cpp|c|h)' "$raiz/connectors"; then
    falhou=1
fi
# A header of testing/ included by a shipped source.
if grep -rnE --include='*.cpp' --include='*.h' --include='*.c' --exclude-dir=tests \
    "^#include \"($cabecalhos)\"" "$raiz/connectors"; then
    falhou=1
fi
exit $falhou
