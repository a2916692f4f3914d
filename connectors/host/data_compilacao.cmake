# Writes the day of the build into a header, rewritten only when the day changes, so the
# program shows when it was built without being rebuilt on every run of the build.
string(TIMESTAMP dia "%Y%m%d")
file(WRITE "${SAIDA}.novo" "#pragma once\n#define TARVOS_BUILD_DAY \"${dia}\"\n")
file(COPY_FILE "${SAIDA}.novo" "${SAIDA}" ONLY_IF_DIFFERENT)
file(REMOVE "${SAIDA}.novo")
