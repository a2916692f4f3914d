#!/bin/sh
# Runs nosso_em_thread_do_qt_tsan in each mode with the suppressions file given. create and
# pool: the setup must stop it (exit 66), saying so, with a stack whose frame under the
# check is code of the program (not of a library) entered from Qt's library. so_qt: it
# must end normally, with no report.
#   nosso_em_thread_do_qt_tsan.sh PROGRAM SUPPRESSIONS
programa=$1
supressoes=$2
[ -r "$supressoes" ] || { echo "suppressions file not readable: $supressoes"; exit 1; }
nome=$(basename "$programa")
falhou=0
for modo in create pool so_qt; do
  saida=$(TSAN_OPTIONS="suppressions=$supressoes:halt_on_error=1" "$programa" "$modo" 2>&1)
  codigo=$?
  falta=
  if [ "$modo" = so_qt ]; then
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
exit $falhou
