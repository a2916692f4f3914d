#!/bin/sh
# The connectors' shipped folders (every folder of connectors/ but the tests') build no source
# of testing/ and include none of its headers. Argument: the source tree.
raiz=${1:-.}
falhou=0
cabecalhos=$(cd "$raiz/testing" && ls *.h)
for arquivo in $(find "$raiz/connectors" -path '*/tests' -prune -o -type f -print); do
    case $arquivo in
    */CMakeLists.txt | *.cmake)
        # Lines that name a source or header file of testing/.
        if grep -n 'testing/[A-Za-z0-9_]*\.\(cpp\|c\|h\)' "$arquivo"; then
            echo "$arquivo: usa um arquivo de testing/"
            falhou=1
        fi
        ;;
    *.cpp | *.h | *.c)
        for h in $cabecalhos; do
            if grep -q "^#include \"$h\"" "$arquivo"; then
                echo "$arquivo: inclui $h de testing/"
                falhou=1
            fi
        done
        ;;
    esac
done
exit $falhou
