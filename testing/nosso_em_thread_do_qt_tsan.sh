#!/bin/sh
# Runs nosso_em_thread_do_qt_tsan in each mode with the suppressions file given. create and
# pool: the setup must stop it (exit 66), saying so, with a stack whose frame under the
# check is code of the program (not of a library) entered from Qt's library. so_qt and
# string_do_qt: it must end normally, with no report. Then the program must export none of
# the standard library's functions that Qt's core library imports (its calls would run the
# program's instrumented copies, and stop it on Qt's threads).
#   nosso_em_thread_do_qt_tsan.sh PROGRAM SUPPRESSIONS QTCORE
programa=$1
supressoes=$2
qtcore=$3
[ -r "$supressoes" ] || { echo "suppressions file not readable: $supressoes"; exit 1; }
[ -r "$qtcore" ] || { echo "Qt's core library not readable: $qtcore"; exit 1; }
nome=$(basename "$programa")
falhou=0
for modo in create pool so_qt string_do_qt; do
  saida=$(TSAN_OPTIONS="suppressions=$supressoes:halt_on_error=1" "$programa" "$modo" 2>&1)
  codigo=$?
  falta=
  if [ "$modo" = so_qt ] || [ "$modo" = string_do_qt ]; then
    [ "$codigo" -eq 0 ] || falta="exit code 0 (got $codigo)"
    if printf '%s\n' "$saida" | grep -qF 'ThreadSanitizer'; then falta="$falta${falta:+; }no report"; fi
  else
    [ "$codigo" -eq 66 ] || falta="exit code 66 (got $codigo)"
    printf '%s\n' "$saida" | grep -qF 'a function of this project runs on a thread Qt or GLib started' ||
      falta="$falta${falta:+; }the setup's message"
    # The frame the check was called from: the program's, entered from Qt's library.
    printf '%s\n' "$saida" | grep -A2 ' __tsan_func_entry ' | sed -n 2p | grep -qF "($nome+" ||
      falta="$falta${falta:+; }a frame of $nome under the check"
    printf '%s\n' "$saida" | grep -A3 ' __tsan_func_entry ' | sed -n 3p | grep -qF '(libQt6Core.so' ||
      falta="$falta${falta:+; }Qt's frame under it"
    if printf '%s\n' "$saida" | grep -qF 'ThreadSanitizer:'; then falta="$falta${falta:+; }no other report"; fi
  fi
  if [ -n "$falta" ]; then
    printf '%s\n' "$saida"
    echo "FAILED ($modo): missing $falta"
    falhou=1
  else
    echo "as it must be ($modo)"
  fi
done

# The functions of the standard library's namespace (std::, and its abbreviations for
# std::string, std::allocator...) by mangled name, without their version.
nomes_std() { sed 's/@.*//' | grep -E '^_Z(N[VKrO]*)?S[tasbiod]' | sort -u; }
importados=$(nm -D --undefined-only "$qtcore" | awk '{ print $NF }') || { echo "nm cannot read $qtcore"; exit 1; }
exportados=$(nm -D --defined-only "$programa" | awk '$2 ~ /^[TWi]$/ { print $3 }') ||
  { echo "nm cannot read $programa"; exit 1; }
[ -n "$importados" ] && [ -n "$exportados" ] || { echo "no dynamic symbols read"; exit 1; }
comuns=$({ printf '%s\n' "$importados" | nomes_std; printf '%s\n' "$exportados" | nomes_std; } | sort | uniq -d)
if [ -n "$comuns" ]; then
  echo "FAILED: $nome exports what $(basename "$qtcore") imports from the standard library:"
  printf '%s\n' "$comuns" | c++filt
  falhou=1
else
  echo "as it must be: $nome exports none of the standard library's functions $(basename "$qtcore") imports"
fi
exit $falhou
